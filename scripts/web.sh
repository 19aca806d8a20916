#!/usr/bin/env bash
# Builds the playground into build-web/site/: the translator compiled to WebAssembly by Debian's
# emscripten, the page's JavaScript bundled by esbuild from the packages pinned in
# web/package-lock.json (installed with npm ci into web/node_modules), clingo-wasm's solver, and
# the bundled examples. The folder is all the page needs: serve it with any static file server.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
out=build-web
site=$out/site
jobs=${JOBS:-6}

for tool in emcmake em++ node npm; do
  command -v "$tool" >/dev/null || { echo "web.sh: $tool is missing (scripts/setup.sh installs it)"; exit 1; }
done
# Debian's emscripten runs its JavaScript optimiser with the node on PATH, which looks for
# Debian's node packages (acorn) only where Debian puts them.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# The packages, exactly as locked; again only when the lockfile changed.
stamp=web/node_modules/.modasp-lock
if ! cmp -s web/package-lock.json "$stamp" 2>/dev/null; then
  (cd web && npm ci --no-audit --no-fund --loglevel=error)
  cp web/package-lock.json "$stamp"
fi

emcmake cmake -S . -B "$out/wasm" -DCMAKE_BUILD_TYPE=Release -DMODASP_WERROR=ON >/dev/null
cmake --build "$out/wasm" -j"$jobs" --target modasp_web

rm -rf "$site"
mkdir -p "$site"
cp web/index.html web/style.css "$site/"
cp "$out/wasm/web/translator.js" "$out/wasm/web/translator.wasm" "$site/"
cp web/node_modules/clingo-wasm/dist/clingo.wasm "$site/"
esbuild=web/node_modules/.bin/esbuild
"$esbuild" web/src/main.js --bundle --format=esm --minify --target=es2020 --outfile="$site/main.js" --log-level=warning
"$esbuild" web/src/translator-worker.js --bundle --format=esm --minify --target=es2020 \
  --external:./translator.js --outfile="$site/translator-worker.js" --log-level=warning
# The threaded build needs a cross-origin isolated page, which a plain file server does not make:
# only the single-threaded solver is shipped (its loader for node is not reached in a browser).
"$esbuild" web/src/solver-worker.js --bundle --format=esm --minify --target=es2020 \
  --external:./clingo-mt.js --external:"node:*" --outfile="$site/solver-worker.js" --log-level=warning
# The bundled examples, by name.
python3 - "$top/examples" "$site/examples.json" <<'PY'
import json, os, sys
folder, target = sys.argv[1], sys.argv[2]
examples = {}
for name in sorted(os.listdir(folder)):
    if name.endswith(".ma"):
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            examples[name[:-3]] = f.read()
with open(target, "w", encoding="utf-8") as f:
    json.dump(examples, f, ensure_ascii=False)
PY
echo "web.sh: the page is in $site (serve it with: python3 -m http.server -d $site 8000)"
