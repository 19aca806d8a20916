#!/usr/bin/env python3
"""--consequences against every answer set: random models and the bundled examples, with clingo.

Usage:
    consequences_brute.py MODASP [COUNT [SEED]]    exit 0 pass, 1 failure, 77 skipped (no clingo on PATH)

For each model, `--solve=0 --json` lists every answer set (the optimal ones of an optimisation) and
`--solve --consequences --json` what holds across them; the two must agree: an instance with a value
in some answer set is listed with exactly the values it takes, in no answer set with "none" and no
value; "none" is set exactly when some answer set gives it no value; "forced" exactly when it has
one value in all of them; the instances come in the order every answer lists them; a model without
answer sets has status 20 both ways. The models are the random theories of run_models.py (COUNT of
them, under -p), each also under a random assumption (--assume), checked against the answer sets
where it holds; and every bundled example, one with -p and -a too, and one at its horizon's value.
"""
import argparse
import concurrent.futures
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_models import random_theories  # noqa: E402

SKIP = 77
TOP = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
EXAMPLES = ["blocks_plan", "blocks_world", "colouring_choice", "graph_colouring", "river_crossing",
            "scheduling", "scheduling_plan", "seating"]


def run(modasp, args, env):
    p = subprocess.run([modasp] + args, capture_output=True, text=True, env=env, timeout=600)
    return p.returncode, (json.loads(p.stdout) if p.stdout.startswith("{") else None), p.stderr


def instance(a):
    return a["constant"] + ("(" + ",".join(str(x) for x in a["args"]) + ")" if a["args"] else "")


def holds(answer, assumption):
    """Whether the assumption (`x`, `not x`, `-x`, `x = false`) holds in an answer set of the random
    theories' boolean constants."""
    negated = assumption.startswith("not ")
    atom = assumption[4:] if negated else assumption
    if atom.startswith("-"):
        name, value = atom[1:], False
    else:
        name, value = atom.split(" = ")[0], not atom.endswith("= false")
    return (answer.get(name) == value) != negated


def faults_of(modasp, env, path, options, assumption=None, instances=None):
    """What the consequences of one model get wrong against its answer sets."""
    where = f"{os.path.basename(path)} {' '.join(options)}" + (f" --assume='{assumption}'" if assumption else "")
    status, every, err = run(modasp, ["--solve=0", "--json", path] + options, env)
    if every is None or status not in (20, 30):
        return [f"{where}: --solve=0 gave status {status}: {err[:300]}"]
    answers = [{instance(a): a["value"] for a in answer["assignments"]} for answer in every["answers"]]
    orders = [[instance(a) for a in answer["assignments"]] for answer in every["answers"]]
    assumed = ["--assume=" + assumption] if assumption else []
    if assumption:
        kept = [i for i, a in enumerate(answers) if holds(a, assumption)]
        answers, orders = [answers[i] for i in kept], [orders[i] for i in kept]
    status, document, err = run(modasp, ["--solve", "--consequences", "--json"] + assumed + [path] + options, env)
    if not answers:
        return [] if status == 20 and document == {"result": "UNSATISFIABLE"} else \
            [f"{where}: no answer set, but --consequences says {status} {document} {err[:300]}"]
    if status != 30 or document is None or "consequences" not in document:
        return [f"{where}: --consequences gave status {status}: {document} {err[:300]}"]
    listed = {}
    faults = []
    for c in document["consequences"]:
        key = instance(c)
        if key in listed:
            faults.append(f"{where}: {key} is listed twice")
        listed[key] = c
    valued = {k for a in answers for k in a}
    for key in sorted(valued | set(listed)):
        values = []
        for a in answers:
            if key in a and a[key] not in values:
                values.append(a[key])
        none = any(key not in a for a in answers)
        c = listed.get(key)
        if c is None:
            faults.append(f"{where}: {key} has the values {values} but is not listed")
            continue
        want = {"values": sorted(values, key=json.dumps), "none": none, "forced": len(values) == 1 and not none}
        got = {"values": sorted(c["values"], key=json.dumps), "none": c["none"], "forced": c["forced"]}
        if got != want:
            faults.append(f"{where}: {key}: {got}, but the answer sets give {want}")
    if instances is not None and set(listed) != set(instances):
        faults.append(f"{where}: lists {sorted(listed)}, the model's instances are {sorted(instances)}")
    place = {k: i for i, k in enumerate(listed)}
    for order in orders:
        places = [place[k] for k in order if k in place]
        if places != sorted(places):
            faults.append(f"{where}: the consequences' order is not an answer's: {order}")
            break
    return faults


def horizon_faults(modasp, env, path, name):
    """The consequences with --horizon are those of the program at the value it chose."""
    status, document, err = run(modasp, ["--solve", "--consequences", "--json", "--horizon=" + name, path], env)
    if document is None or not document.get("horizon", {}).get("value"):
        return [f"{path} --horizon={name}: status {status}, {document} {err[:300]}"]
    value = document["horizon"]["value"]
    status, fixed, err = run(modasp, ["--solve", "--consequences", "--json", path, "--", "-c", f"{name}={value}"], env)
    # The same lines, whose order alone differs: with --horizon the steps come one after the other.
    def lines(d):
        return sorted(json.dumps(c) for c in (d or {}).get("consequences", []))
    if not lines(fixed) or lines(fixed) != lines(document):
        return [f"{path} --horizon={name}: at {value} the consequences differ from those with -c {name}={value}"]
    return faults_of(modasp, env, path, ["--", "-c", f"{name}={value}"])


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("modasp")
    ap.add_argument("count", nargs="?", type=int, default=200)
    ap.add_argument("seed", nargs="?", type=int, default=5)
    args = ap.parse_args()
    if not shutil.which("clingo"):
        print("skipped: no clingo on PATH")
        return SKIP
    modasp, count, seed = os.path.abspath(args.modasp), args.count, args.seed
    # The real clingo, whatever the environment names.
    env = {k: v for k, v in os.environ.items() if k != "MODASP_CLINGO"}
    rng = random.Random(seed)
    with tempfile.TemporaryDirectory(prefix="modasp-consequences-") as tmp, \
            concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
        jobs = []
        for i, (text, _) in enumerate(random_theories(count, seed)):
            path = os.path.join(tmp, f"t{i}.ma")
            with open(path, "w") as f:
                f.write(text)
            atom = rng.choice("abcd")
            assumption = rng.choice([atom, "not " + atom, "-" + atom, atom + " = false"])
            jobs.append(pool.submit(faults_of, modasp, env, path, ["-p"], None, "abcd"))
            jobs.append(pool.submit(faults_of, modasp, env, path, ["-p"], assumption, "abcd"))
        for name in EXAMPLES:
            jobs.append(pool.submit(faults_of, modasp, env, os.path.join(TOP, "examples", name + ".ma"), []))
        for options in (["-p"], ["-a", "-p"]):
            jobs.append(pool.submit(faults_of, modasp, env, os.path.join(TOP, "examples", "colouring_choice.ma"),
                                    options))
        jobs.append(pool.submit(horizon_faults, modasp, env, os.path.join(TOP, "examples", "blocks_plan.ma"),
                                "horizon"))
        faults = [f for j in jobs for f in j.result()]
    for f in faults[:20]:
        print("FAILED " + f)
    if faults:
        return 1
    print(f"passed: {len(jobs)} models, their consequences as their answer sets give them")
    return 0


if __name__ == "__main__":
    sys.exit(main())
