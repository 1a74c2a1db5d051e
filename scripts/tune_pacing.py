#!/usr/bin/env python3
"""Pacing of the bot's first hour: play it, score it, and search the prices that even it out.

The bot buys the cheapest thing its balance pays, as a player who spends what they have would, so
the time between two purchases is set by the prices it meets and the pay coming in. Two things
make a gap go wrong: a price that takes longer than two minutes to earn, and money left over
after a purchase (a collected stack, a visit to the office) that pays the next thing at once.
Neither is easy to see from the tables, so this plays the hour on a copy of assets/ and mends
the level whose purchase ended the first gap out of bounds, a step at a time, keeping a change
only when the hour it gives is better.

    scripts/tune_pacing.py score                        # the hour as the assets are now
    scripts/tune_pacing.py search --lo 22 --hi 115      # mend prices on a copy, print the tables
    scripts/tune_pacing.py search --lo 22 --hi 115 --write   # ... and write them into assets/
    scripts/tune_pacing.py smooth --plan best.json      # tables back towards plain curves

A search asks for a little more than the 20 s to 2 minutes the hour is held to (--lo, --hi), so
that what it writes is not on the edge. The hour is chaotic: a price moved by a few per cent
moves every purchase after it, and any change to how the bot or the salon plays does the same,
so run `score` after such a change and `search` when it fails.

Only the standard library; the executable is build/release/app/salon unless --salon says.
"""

import argparse
import concurrent.futures
import copy
import json
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCENE = os.path.join("scenes", "salon.json")

# The tutorial's last stage sends a new player to these, and its lines promise them soon.
FIXED_SITES = ("CutSite", "NailSite")


# --- the scene's prices ----------------------------------------------------------------------


def walk(objects):
    if isinstance(objects, dict):
        objects = objects.get("objects", [objects])
    for o in objects:
        yield o
        yield from walk(o.get("children", []))


def sites_of(scene):
    """name -> the dict that holds that site's moneyCost (an override or the component)."""
    out = {}
    for o in walk(scene):
        over = o.get("overrides", {}).get(".:Construction")
        if isinstance(over, dict) and "moneyCost" in over:
            out[o["name"]] = over
        for c in o.get("components", []):
            if c.get("type") == "Construction" and "moneyCost" in c:
                out[o["name"]] = c
    return out


def upgrades_of(scene):
    """upgradeName -> the upgrade's record."""
    out = {}
    for o in walk(scene):
        for c in o.get("components", []):
            if c.get("type") == "UpgradeBuilding":
                for u in c.get("upgrades", []):
                    out[u["upgradeName"]] = u
    return out


def plan_of(scene):
    return {
        "sites": {n: s["moneyCost"] for n, s in sites_of(scene).items()},
        "upgrades": {n: [pv["price"] for pv in u["priceValues"]] for n, u in upgrades_of(scene).items()},
    }


def apply_plan(scene, plan):
    for name, cost in plan["sites"].items():
        sites_of(scene)[name]["moneyCost"] = int(cost)
    ups = upgrades_of(scene)
    for name, prices in plan["upgrades"].items():
        table = ups[name]["priceValues"]
        # A table may grow (more levels): new levels repeat the last level's value.
        while len(table) < len(prices):
            table.append(dict(table[-1]))
        del table[len(prices):]
        for pv, price in zip(table, prices):
            pv["price"] = int(price)


def read_scene(assets):
    with open(os.path.join(assets, SCENE)) as f:
        return json.load(f)


def write_scene(assets, scene):
    # The scene is kept as json.dumps(indent=1) writes it, so a rewrite shows only the edits.
    with open(os.path.join(assets, SCENE), "w") as f:
        f.write(json.dumps(scene, indent=1) + "\n")


# --- one hour of play --------------------------------------------------------------------------


def play(salon, assets, seconds, keep=None):
    with tempfile.TemporaryDirectory(prefix="pacing-") as tmp:
        report = os.path.join(tmp, "r.json")
        args = [salon, "--headless", "--autoplay", "--seconds", str(seconds), "--report", report,
                "--data-dir", os.path.join(tmp, "data")]
        if keep:
            args += ["--chart", keep + ".svg"]
        env = dict(os.environ, SALON_ASSETS=assets, SDL_AUDIODRIVER="dummy")
        run = subprocess.run(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if run.returncode != 0:
            raise RuntimeError("salon exited %d:\n%s" % (run.returncode, run.stdout[-2000:]))
        with open(report) as f:
            data = json.load(f)
        if keep:
            shutil.copy(report, keep + ".json")
        return data


def play_plan(salon, base_assets, plan, seconds):
    with tempfile.TemporaryDirectory(prefix="pacing-assets-") as tmp:
        assets = os.path.join(tmp, "assets")
        shutil.copytree(base_assets, assets)
        scene = read_scene(assets)
        apply_plan(scene, plan)
        write_scene(assets, scene)
        return play(salon, assets, seconds)


# --- what the hour is judged by ------------------------------------------------------------------


class Verdict:
    def __init__(self, report, lo, hi, skip_fixed=False):
        self.purchases = sorted(report["purchases"], key=lambda p: p["time"])
        self.gaps = []  # (index of the purchase that ends the gap, gap)
        for i in range(1, len(self.purchases)):
            self.gaps.append((i, self.purchases[i]["time"] - self.purchases[i - 1]["time"]))
        self.bad = [(i, g) for i, g in self.gaps if g < lo or g > hi]
        if skip_fixed:
            # A search cannot move a gap between two prices it may not touch.
            self.bad = [(i, g) for i, g in self.bad if not (
                self.purchases[i]["what"] in FIXED_SITES and self.purchases[i - 1]["what"] in FIXED_SITES)]
        self.excess = sum(lo - g if g < lo else g - hi for _, g in self.bad)
        timeline = report["timeline"]
        self.stalled_minutes = [m for m in range(1, len(timeline))
                                if timeline[m]["served"] <= timeline[m - 1]["served"]]
        ledger = report["ledger"]
        self.ledger_ok = report["balance"] == (ledger["start"] + ledger["earned"] - ledger["spentOnSites"]
                                                - ledger["spentOnUpgrades"])
        self.after_ten = sum(1 for p in self.purchases if p["time"] > 600)
        left = [n for n, s in report["sites"].items() if not s.get("built")]
        left += [n for n, u in report["upgrades"].items() if not u.get("maxed")]
        self.unbought = left
        last = self.purchases[-1]["time"] if self.purchases else 0
        flat, self.flat_minutes = 0, 0
        for m in range(1, len(timeline)):
            flat = flat + 1 if timeline[m]["balance"] == timeline[m - 1]["balance"] else 0
            if flat > 3 and (left or timeline[m]["minute"] * 60 <= last):
                self.flat_minutes += 1
        self.end_gap = report["seconds"] - last

    def key(self):
        """Smaller is better: the hard checks first, then how far the hour runs clean, then the
        gaps out of bounds after that. A price changed for one gap moves every purchase after it,
        so the hour is mended from its start and a clean stretch is never given up."""
        hard = len(self.stalled_minutes) + self.flat_minutes + (0 if self.ledger_ok else 1)
        hard += max(0, 10 - self.after_ten)
        first_bad = self.bad[0][0] if self.bad else len(self.purchases) + 1
        return (hard, -round(self.purchases[first_bad - 1]["time"] if self.bad else 1e9),
                len(self.bad), round(self.excess, 1))

    def table(self):
        rows = []
        prev = 0.0
        for p in self.purchases:
            gap = p["time"] - prev
            rows.append("%7.1f s  %6.1f s  %s %d" % (p["time"], gap, p["what"], p["level"]))
            prev = p["time"]
        return "\n".join(rows)

    def summary(self, lo, hi):
        return ("%d purchases, %d of %d gaps outside %g-%g s (%s), %d after minute 10, minutes without a "
                "customer served: %s, flat-balance minutes: %d, ledger %s, unbought at the end: %s" %
                (len(self.purchases), len(self.bad), len(self.gaps), lo, hi,
                 ", ".join("%.1f s before %s %d" % (g, self.purchases[i]["what"], self.purchases[i]["level"])
                           for i, g in self.bad) or "none",
                 self.after_ten, self.stalled_minutes or "none", self.flat_minutes,
                 "exact" if self.ledger_ok else "OFF", ", ".join(self.unbought) or "nothing"))


# --- the search ------------------------------------------------------------------------------------


def nice(price):
    step = 5 if price < 1000 else 10
    return max(step, int(round(price / step)) * step)


def set_price(plan, what, level, price):
    """A copy of the plan with one level's price changed, the upgrade's levels kept rising."""
    plan = copy.deepcopy(plan)
    price = nice(price)
    if what in plan["sites"]:
        if what in FIXED_SITES:
            return None
        plan["sites"][what] = price
        return plan
    prices = plan["upgrades"][what]
    k = level - 1
    prices[k] = price
    for j in range(k + 1, len(prices)):
        prices[j] = max(prices[j], nice(prices[j - 1] * 1.04))
    for j in range(k - 1, -1, -1):
        prices[j] = min(prices[j], nice(prices[j + 1] / 1.04))
    return plan


def price_in(plan, what, level):
    return plan["sites"][what] if what in plan["sites"] else plan["upgrades"][what][level - 1]


STEP = [1.0]  # grows while no change mends the first bad gap


def candidates(plan, verdict, lo, hi):
    """Changes that may mend the first gap out of bounds."""
    out = []
    if not verdict.bad:
        return out
    i, gap = verdict.bad[0]
    cur, prev = verdict.purchases[i], verdict.purchases[i - 1]
    p_cur = price_in(plan, cur["what"], cur["level"])
    p_prev = price_in(plan, prev["what"], prev["level"])
    mid = (lo + hi) / 2
    s = STEP[0]
    if gap > hi:
        # Waited too long for this one: it is dearer than the pay of that time earns in the bounds,
        # or the one before came too early and a dearer one should sit between them.
        for f in (hi / gap * 0.92, 0.8, mid / gap):
            out.append(set_price(plan, cur["what"], cur["level"], p_cur * f ** s))
        out.append(set_price(plan, prev["what"], prev["level"], p_prev * 1.25 ** s))
    else:
        # Came too soon: money left over paid it; a higher price makes it wait for its own.
        for f in (1.25, 1.5, min(3.0, mid / max(gap, 1.0))):
            out.append(set_price(plan, cur["what"], cur["level"], p_cur * f ** s))
        out.append(set_price(plan, prev["what"], prev["level"], p_prev * 0.85 ** s))
    # Or everything from this gap on, dearer or cheaper together: late in the hour the pay grows
    # slower than a table's ratio, and mending one level there only hands the wait to the next.
    for f in ((0.8, 0.9) if gap > hi else (1.12, 1.25)):
        tail = copy.deepcopy(plan)
        for name, prices in tail["upgrades"].items():
            bought = sum(1 for p in verdict.purchases[:i] if p["what"] == name)
            for k in range(bought, len(prices)):
                prices[k] = nice(prices[k] * f)
                # A level never costs less than the one before it.
                if k > 0:
                    prices[k] = max(prices[k], nice(prices[k - 1] * 1.03))
        for name in tail["sites"]:
            if name not in FIXED_SITES and all(p["what"] != name for p in verdict.purchases[:i]):
                tail["sites"][name] = nice(tail["sites"][name] * f)
        out.append(tail)
    # And every gap out of bounds at once, each by part of the way: the first ones move the rest,
    # so a full step would overshoot.
    whole = copy.deepcopy(plan)
    for j, g in verdict.bad:
        p = verdict.purchases[j]
        f = min(1.4, max(0.75, (mid / g) ** 0.5))
        if p["what"] in FIXED_SITES:
            q = verdict.purchases[j - 1]
            whole = set_price(whole, q["what"], q["level"], price_in(whole, q["what"], q["level"]) / f) or whole
        else:
            whole = set_price(whole, p["what"], p["level"], price_in(whole, p["what"], p["level"]) * f) or whole
    out.append(whole)
    seen, unique = set(), []
    for c in out:
        if c is None:
            continue
        k = json.dumps(c, sort_keys=True)
        if k not in seen and c != plan:
            seen.add(k)
            unique.append(c)
    return unique


def search(args):
    base = read_scene(args.assets)
    plan = plan_of(base)
    if args.plan:
        with open(args.plan) as f:
            plan = json.load(f)
    for name, extra in (args.extend or []):
        prices = plan["upgrades"][name]
        ratio = prices[-1] / prices[-2] if len(prices) > 1 else 1.15
        for _ in range(int(extra)):
            prices.append(nice(prices[-1] * ratio))
    best = Verdict(play_plan(args.salon, args.assets, plan, args.seconds), args.lo, args.hi, True)
    print("start:", best.summary(args.lo, args.hi), flush=True)
    tried = set()
    step_scale = STEP
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for round_ in range(args.rounds):
            if not best.bad:
                break
            todo = [c for c in candidates(plan, best, args.lo, args.hi)
                    if json.dumps(c, sort_keys=True) not in tried]
            if not todo:
                print("round %d: nothing left to try at the first bad gap" % round_)
                break
            for c in todo:
                tried.add(json.dumps(c, sort_keys=True))
            results = list(pool.map(lambda c: (c, Verdict(play_plan(args.salon, args.assets, c, args.seconds),
                                                         args.lo, args.hi, True)), todo))
            cand, verdict = min(results, key=lambda r: r[1].key())
            if verdict.key() < best.key():
                step_scale[0] = 1.0
                plan, best = cand, verdict
                if args.out:
                    with open(args.out, "w") as f:
                        json.dump(plan, f, indent=1)
                print("round %d: kept  %s" % (round_, best.summary(args.lo, args.hi)), flush=True)
            else:
                print("round %d: none better (best of %d: %s)" % (round_, len(todo), verdict.key()), flush=True)
                # Bolder steps for the same gap next round: the tried set keeps them new.
                step_scale[0] *= 1.5
                if step_scale[0] > 6:
                    break
    print(json.dumps(plan, indent=1))
    print(best.table())
    if args.write:
        write_scene(args.assets, _with(base, plan))
        print("written to", os.path.join(args.assets, SCENE))


def geometric(prices, blend):
    """The table moved `blend` of the way to the geometric curve nearest it (a fit of the logs)."""
    import math
    n = len(prices)
    if n < 2:
        return list(prices)
    xs, ys = range(n), [math.log(p) for p in prices]
    mx, my = (n - 1) / 2, sum(ys) / n
    slope = sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sum((x - mx) ** 2 for x in xs)
    slope = max(slope, math.log(1.04))
    out = []
    for x, y in zip(xs, ys):
        fit = my + slope * (x - mx)
        out.append(nice(math.exp(y + (fit - y) * blend)))
    for k in range(1, n):
        out[k] = max(out[k], nice(out[k - 1] * 1.04))
    return out


def smooth(args):
    """Tables that a search has bent level by level, taken back towards plain geometric curves
    as far as the hour stays in bounds."""
    with open(args.plan) as f:
        plan = json.load(f)
    best = Verdict(play_plan(args.salon, args.assets, plan, args.seconds), args.lo, args.hi, True)
    print("start:", best.summary(args.lo, args.hi), flush=True)
    if best.key()[0] or best.bad:
        sys.exit("the plan is not in bounds to begin with")
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for name in list(plan["upgrades"]):
            tries = []
            for blend in (1.0, 0.75, 0.5, 0.25):
                c = copy.deepcopy(plan)
                c["upgrades"][name] = geometric(plan["upgrades"][name], blend)
                if c != plan:
                    tries.append((blend, c))
            results = list(pool.map(lambda bc: (bc[0], bc[1], Verdict(
                play_plan(args.salon, args.assets, bc[1], args.seconds), args.lo, args.hi, True)), tries))
            for blend, c, v in results:  # the boldest blend that stays in bounds
                if not v.key()[0] and not v.bad:
                    plan, best = c, v
                    print("%s: %.2f of the way to a curve: %s" % (name, blend, plan["upgrades"][name]), flush=True)
                    if args.out:
                        with open(args.out, "w") as f:
                            json.dump(plan, f, indent=1)
                    break
            else:
                print("%s: kept as it is" % name, flush=True)
    print(json.dumps(plan, indent=1))
    print(best.table())
    print(best.summary(args.lo, args.hi))
    if args.write:
        write_scene(args.assets, _with(read_scene(args.assets), plan))


def _with(scene, plan):
    scene = copy.deepcopy(scene)
    apply_plan(scene, plan)
    return scene


def score(args):
    report = play(args.salon, args.assets, args.seconds, keep=args.keep)
    v = Verdict(report, args.lo, args.hi)
    print(v.table())
    print(v.summary(args.lo, args.hi))
    return 0 if v.key()[0] == 0 and not v.bad else 1


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("command", choices=("score", "search", "smooth"))
    ap.add_argument("--salon", default=os.path.join(ROOT, "build", "release", "app", "salon"))
    ap.add_argument("--assets", default=os.path.join(ROOT, "assets"))
    ap.add_argument("--seconds", type=int, default=3600)
    ap.add_argument("--lo", type=float, default=20.0, help="shortest gap allowed, seconds")
    ap.add_argument("--hi", type=float, default=120.0, help="longest gap allowed, seconds")
    ap.add_argument("--rounds", type=int, default=30)
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--extend", nargs=2, action="append", metavar=("UPGRADE", "LEVELS"),
                    help="search with more levels of an upgrade, priced on its last ratio")
    ap.add_argument("--plan", help="search: start from these prices (a file --out wrote)")
    ap.add_argument("--out", help="search: write the best prices so far to this file")
    ap.add_argument("--keep", help="score: keep the report and chart as KEEP.json and KEEP.svg")
    ap.add_argument("--write", action="store_true", help="search: write the best prices into --assets")
    args = ap.parse_args()
    if not os.path.exists(args.salon):
        sys.exit("no executable at %s: build it first (cmake --build build/release) or give --salon" % args.salon)
    return {"search": search, "smooth": smooth, "score": score}[args.command](args)


if __name__ == "__main__":
    sys.exit(main())
