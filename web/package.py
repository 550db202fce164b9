#!/usr/bin/env python3
"""Packs the generated asset tree for the browser build into two packages and lays out the site.

  web/package.py ASSETS MENU_LIST SITE BUILD_WEB

ASSETS is the native build's asset tree, MENU_LIST the files the menu opens (one relative path a line; made by
tracing the native game, see scripts/web), SITE the folder to fill: the page, manifest, service worker, icon,
the program (from BUILD_WEB) and the packages "menu.data" (preloaded: the first screen) and "rest.data" (fetched
in the background once the menu shows). Voice packs are not packed: the game downloads them itself.
Prints the bytes of each part as JSON on the last line.
"""
import hashlib
import json
import os
import shutil
import subprocess
import sys

PACKAGER = "/usr/share/emscripten/tools/file_packager.py"
HERE = os.path.dirname(os.path.abspath(__file__))


def stage(assets, files, into):
    if os.path.isdir(into):
        shutil.rmtree(into)
    for rel in files:
        src = os.path.join(assets, rel)
        dst = os.path.join(into, rel)
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        try:
            os.link(src, dst)
        except OSError:
            shutil.copy2(src, dst)


def pack(name, staged, site):
    """One package: NAME.data and its loader NAME.data.js (the packager's reminder notes are dropped)."""
    os.makedirs(staged, exist_ok=True)
    # Names relative to the site: the loader fetches them beside the page.
    done = subprocess.run([sys.executable, PACKAGER, name + ".data", "--preload", staged + "@/assets",
                    "--js-output=" + name + ".data.js", "--no-node"],
                   cwd=site, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, check=False)
    if done.returncode != 0:
        sys.stderr.write(done.stderr)
        raise SystemExit("package: the file packager failed for " + name)


def main():
    assets, menu_list, site, build_web = (os.path.abspath(a) for a in sys.argv[1:5])
    every = sorted(os.path.relpath(os.path.join(d, f), assets)
                   for d, _, fs in os.walk(assets) for f in fs)
    wanted = set()
    with open(menu_list) as f:
        for line in f:
            rel = line.strip()
            if rel and not rel.startswith("#"):
                wanted.add(os.path.normpath(rel))
    # Small files that describe the tree (json, ini, txt, atlas) always come first: they are read to decide
    # what to load, and together are a few hundred kilobytes.
    menu = [r for r in every if r in wanted or os.path.splitext(r)[1] in (".json", ".ini", ".txt", ".atlas", ".map")]
    rest = [r for r in every if r not in set(menu)]

    os.makedirs(site, exist_ok=True)
    stage_dir = os.path.join(build_web, "stage")
    stage(assets, menu, os.path.join(stage_dir, "menu"))
    stage(assets, rest, os.path.join(stage_dir, "rest"))
    pack("menu", os.path.join(stage_dir, "menu"), site)
    pack("rest", os.path.join(stage_dir, "rest"), site)

    for name in ("crayonzoo.js", "crayonzoo.wasm"):
        shutil.copy2(os.path.join(build_web, name), os.path.join(site, name))
    shutil.copy2(os.path.join(assets, "misc", "icon.png"), os.path.join(site, "icon.png"))
    shutil.copy2(os.path.join(HERE, "manifest.webmanifest"), os.path.join(site, "manifest.webmanifest"))
    # The text renderer's fonts, the desktop's own files (scripts/web-fonts): the small ones are loaded before
    # the first frame, the CJK face and the italics when a text needs them (src/engine/text/text_renderer.pre.js).
    subprocess.run([os.path.join(os.path.dirname(HERE), "scripts", "web-fonts"), os.path.join(site, "fonts")],
                   check=True)

    # The service worker's cache is named after what it caches, so a new build replaces the old one whole.
    shell = ["index.html", "manifest.webmanifest", "icon.png", "crayonzoo.js", "crayonzoo.wasm",
             "menu.data.js", "menu.data", "rest.data.js", "rest.data"]
    digest = hashlib.sha256()
    for name in shell[1:]:
        with open(os.path.join(site, name), "rb") as f:
            digest.update(f.read())
    with open(os.path.join(HERE, "index.html")) as f:
        page = f.read()
    digest.update(page.encode())
    version = digest.hexdigest()[:16]
    with open(os.path.join(site, "index.html"), "w") as f:
        f.write(page.replace("__CZ_BUILD__", version))
    with open(os.path.join(HERE, "sw.js")) as f:
        worker = f.read()
    with open(os.path.join(site, "sw.js"), "w") as f:
        f.write(worker.replace("__CZ_BUILD__", version).replace("__CZ_SHELL__", json.dumps(shell)))

    size = lambda n: os.path.getsize(os.path.join(site, n))
    first = ["index.html", "crayonzoo.js", "crayonzoo.wasm", "menu.data.js", "menu.data"] + [
        "fonts/" + f for f in ("NotoSans-Regular.ttf", "NotoSans-Bold.ttf", "Roboto-Regular.ttf", "Roboto-Bold.ttf",
                               "NotoSansArabic-Regular.ttf", "NotoSansArabic-Bold.ttf", "NotoSansHebrew-Regular.ttf",
                               "NotoSansHebrew-Bold.ttf", "NotoSansThai-Regular.ttf", "NotoSansThai-Bold.ttf")]
    report = {
        "build": version,
        "menu_files": len(menu), "rest_files": len(rest),
        "before_menu_bytes": sum(size(n) for n in first),
        "rest_bytes": size("rest.data") + size("rest.data.js"),
        "total_bytes": sum(size(n) for n in shell) + size("sw.js"),
        "parts": {n: size(n) for n in shell + ["sw.js"]},
    }
    print(json.dumps(report))


if __name__ == "__main__":
    main()
