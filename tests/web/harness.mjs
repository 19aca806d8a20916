// What the browser tests and the benchmark share: the built page served on 127.0.0.1 by a tiny
// static server, and Debian's chromium driven by playwright-core (which downloads no browser).
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { createRequire } from "node:module";
import { execFileSync } from "node:child_process";
import { fileURLToPath } from "node:url";
import { before, after } from "node:test";

export const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "..");
export const site = process.env.MODASP_SITE || path.join(top, "build-web", "site");

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".json": "application/json; charset=utf-8",
  ".wasm": "application/wasm",
};

// Serves the folder on a free port of 127.0.0.1; resolves to {url, close}.
export function serve(folder = site) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://127.0.0.1").pathname);
    const file = path.join(folder, name === "/" ? "index.html" : name);
    if (!file.startsWith(folder + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () => {
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() });
    });
  });
}

// The chromium to drive: CHROMIUM if set, else the one on PATH; null when there is none.
export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim() || null;
    } catch {
      // not this one
    }
  }
  return null;
}

// Why the browser tests cannot run here, or null when they can.
export function missing() {
  if (!fs.existsSync(path.join(site, "index.html"))) return `the page is not built (${site}; scripts/web.sh builds it)`;
  if (!chromiumPath()) return "chromium is not installed";
  if (!fs.existsSync(path.join(top, "web", "node_modules", "playwright-core"))) return "playwright-core is not installed (npm ci in web/)";
  return null;
}

export async function launch() {
  const require = createRequire(path.join(top, "web", "package.json"));
  const { chromium } = require("playwright-core");
  // No background traffic: the page must load from its own folder alone.
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync"],
  });
}

// A page opened at url, ready when its worker has answered the first check; every request it
// makes is recorded.
export async function open(browser, url, options = {}) {
  const context = await browser.newContext({ colorScheme: options.colorScheme || "light" });
  const page = await context.newPage();
  page.requests = [];
  page.errors = [];
  page.on("request", (r) => page.requests.push(r.url()));
  page.on("pageerror", (e) => page.errors.push(String(e)));
  page.on("console", (m) => {
    if (m.type() === "error") page.errors.push(m.text());
  });
  await page.goto(url);
  await page.waitForSelector('body[data-ready="true"]', { timeout: 20000 });
  return page;
}

// A file's tests on one page: the folder served, chromium launched and the page opened before
// them, then handed to `opened({server, browser, page})`; all closed after them. Nothing is opened
// when `skip` is set.
export function sharedPage(skip, opened) {
  const shared = {};
  before(async () => {
    if (skip) return;
    shared.server = await serve();
    shared.browser = await launch();
    shared.page = await open(shared.browser, shared.server.url);
    opened(shared);
  });
  after(async () => {
    if (shared.browser) await shared.browser.close();
    if (shared.server) shared.server.close();
  });
}
