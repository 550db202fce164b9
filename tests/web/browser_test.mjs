// The game's page in headless chromium, served from loopback as a tablet would load it.
//
//   node browser_test.mjs --page DIR --packs DIR [--out DIR] [--shots DIR] SCENARIO
//
// SCENARIO is one of:
//   play_and_reload      the boot passes to the menu; the bear is tapped, its first part painted magenta, the
//                        next button pressed; after a reload the menu's bear shows the magenta part
//   first_start_german   a browser set to German starts the game for the first time: the German voice pack
//                        comes from a pack server on another port, every file of it, and the menu opens; the
//                        next start goes straight to the menu with the pack kept
//
// Exits 0 when the scenario holds, 1 when it does not (with the page's console), 77 (skipped, said loudly)
// only when DIR holds no built page. Every wait is on the page's frame count and scene, bounded in time.
import fs from 'node:fs';
import path from 'node:path';
import { serve } from './serve.mjs';
import { countNear } from './png.mjs';
import { SCENES, pageUrl } from './hook.mjs';

// The browser helpers need puppeteer-core (npm ci in tests/web, which scripts/test runs); loaded in main() so
// that a missing install is said plainly.
let launch, openPage, inScene, frames, tap, stroke, shot, boxOnPage, until, state;

const SKIP = 77;
const args = process.argv.slice(2);
const opt = (name) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : undefined;
};
const scenario = args.filter((a, i) => !a.startsWith('--') && !(i > 0 && args[i - 1].startsWith('--'))).pop();
const pageDir = opt('--page');
const packsDir = opt('--packs');
const outDir = path.resolve(opt('--out') ?? path.join(process.cwd(), 'web-test-out'));
const shotsDir = opt('--shots');

// The whole scenario, however it goes, is over within this.
const LIMIT_MS = Number(process.env.CZ_WEB_TEST_LIMIT_MS || 300000);

// Fixed start-up: the same seed and clock every run, so the menu and the stage look the same each time.
const FIXED = ['--seed', '7', '--now', '2026-12-23T10:00:00'];

// Magenta, the second crayon of the felt-tip pens, which nothing in a fresh menu comes near.
const MAGENTA = [255, 0, 252];
const CRAYON_MAGENTA = [880, 72];
const BEAR_IN_MENU = [716, 230];
// The bear of the menu, with room for its idle motion (world units).
const BEAR_BOX = { x0: 620, y0: 140, x1: 800, y1: 290 };
const NEXT_BUTTON = [660, 38];

function fail(msg) {
  throw new Error(msg);
}

function keepShots(names) {
  if (shotsDir) for (const name of names) fs.copyFileSync(path.join(outDir, name), path.join(shotsDir, name));
}

async function withBrowser(opts, body) {
  const browser = await launch(opts);
  const page = await openPage(browser, opts.lang);
  try {
    return await body(page, browser);
  } catch (e) {
    e.gameLog = page.gameLog;
    throw e;
  } finally {
    await browser.close().catch(() => {});
  }
}

async function playAndReload(site, packs) {
  const url = pageUrl(site.url('/'), [...FIXED, '--pack-source', packs.url('/')]);
  await withBrowser({ width: 1280, height: 720, lang: 'en-US' }, async (page) => {
    await page.goto(url, { waitUntil: 'load' });
    // The menu takes touches once the rest of the assets is in.
    await until(page, 'the menu, ready for touches', (s) => s.scene === SCENES.menu && s.restLoaded, 120000);
    await frames(page, 60);
    const bear = await boxOnPage(page, BEAR_BOX);
    const fresh = await shot(page, path.join(outDir, 'menu.png'));
    const before = countNear(fresh, bear, MAGENTA, 60);
    if (before > 50) fail(`a fresh menu already has ${before} magenta pixels on the bear`);

    await tap(page, ...BEAR_IN_MENU);
    await inScene(page, SCENES.stage, 30000);
    // The stage zooms to the first part before it takes paint.
    await frames(page, 120);
    await tap(page, ...CRAYON_MAGENTA);
    await frames(page, 6);
    const points = [[470, 320]];
    let right = true;
    for (let row = 215; row <= 430; row += 10, right = !right) points.push([right ? 605 : 335, row]);
    let painting = null;
    await stroke(page, points, {
      onStep: async (i) => {
        if (points[i][1] === 325) painting = await shot(page, path.join(outDir, 'painting.png'));
      },
    });
    const canvasBox = await boxOnPage(page, { x0: 300, y0: 150, x1: 650, y1: 470 });
    const painted = countNear(painting, canvasBox, MAGENTA, 60);
    if (painted < 5000) fail(`half-way through the stroke only ${painted} magenta pixels are on the canvas`);

    await tap(page, ...NEXT_BUTTON);
    // The part is committed and written to storage; give the stage time to move on to the next part.
    await frames(page, 200);
    await shot(page, path.join(outDir, 'next-part.png'));
    if ((await state(page)).scene !== SCENES.stage) fail(`after the next button the scene is ${(await state(page)).scene}`);

    await page.reload({ waitUntil: 'load' });
    await inScene(page, SCENES.menu, 120000);
    await frames(page, 60);
    const again = await shot(page, path.join(outDir, 'menu-after-reload.png'));
    const after = countNear(again, await boxOnPage(page, BEAR_BOX), MAGENTA, 60);
    if (after < 500) fail(`after the reload the menu's bear has ${after} magenta pixels (the saved part is missing)`);
    console.log(`play_and_reload: ${painted} magenta pixels painted, ${before} on the menu's bear before, ${after} after the reload`);
  });
  keepShots(['menu.png', 'painting.png', 'next-part.png', 'menu-after-reload.png']);
}

async function firstStartGerman(site, packs) {
  const index = JSON.parse(fs.readFileSync(path.join(packsDir, 'index.json'), 'utf8'));
  const wanted = packFiles(index, 'de');
  if (wanted.length === 0) fail(`the pack index in ${packsDir} lists no files for sound/de`);
  const url = pageUrl(site.url('/'), [...FIXED, '--pack-source', packs.url('/')]);
  await withBrowser({ width: 1280, height: 720, lang: 'de-DE' }, async (page) => {
    await page.goto(url, { waitUntil: 'load' });
    await until(page, 'the language scene or the menu', (s) => s.scene === SCENES.language || s.scene === SCENES.menu, 120000);
    const first = await state(page);
    if (first.scene !== SCENES.language) fail(`a first start in German went to ${first.scene}, not the language scene`);
    await shot(page, path.join(outDir, 'german-download.png'));
    try {
      await inScene(page, SCENES.menu, 120000);
    } catch (e) {
      const got = packs.requests.filter((r) => r.status === 200 && wanted.includes(r.path.split('?')[0])).length;
      fail(`${e.message}; the pack server sent ${got} of the ${wanted.length} files of sound/de ` +
        `(${packs.requests.length} requests: ${packs.requests.slice(0, 3).map((r) => `${r.path} ${r.status}`).join(', ')})`);
    }
    await frames(page, 30);
    await shot(page, path.join(outDir, 'german-menu.png'));
    const fetched = new Set(packs.requests.filter((r) => r.status === 200).map((r) => decodeURIComponent(r.path.split('?')[0])));
    const missing = wanted.filter((f) => !fetched.has(f));
    if (missing.length) fail(`the German pack was not fetched whole: ${missing.length} of ${wanted.length} files missing (${missing.slice(0, 3).join(', ')})`);
    const others = [...fetched].filter((f) => /\/sound\/(?!de\/)/.test(f));
    if (others.length) fail(`packs other than German were fetched: ${others.slice(0, 3).join(', ')}`);

    // The next start finds German chosen and its pack present: no language scene, nothing fetched again.
    const seen = packs.requests.length;
    await page.reload({ waitUntil: 'load' });
    await until(page, 'the menu after the reload', (s) => s.scene === SCENES.menu || s.scene === SCENES.language, 120000);
    const again = await state(page);
    if (again.scene !== SCENES.menu) fail(`the second start went to ${again.scene}: the German pack was not kept`);
    const refetched = packs.requests.slice(seen).filter((r) => wanted.includes(decodeURIComponent(r.path.split('?')[0])));
    if (refetched.length) fail(`the second start fetched ${refetched.length} pack files again`);
    console.log(`first_start_german: ${wanted.length} files of sound/de fetched, the menu opened, kept after a reload`);
  });
  keepShots(['german-download.png', 'german-menu.png']);
}

// The request paths of a language's pack files, as the index lists them (each under the pack's folder).
function packFiles(index, code) {
  const name = `sound/${code}`;
  return (index.packs?.[name]?.files ?? []).map((f) => `/${name}/${f.name}`);
}

const SCENARIOS = { play_and_reload: playAndReload, first_start_german: firstStartGerman };

async function main() {
  if (!SCENARIOS[scenario] || !pageDir || !packsDir) {
    console.error(`usage: node browser_test.mjs --page DIR --packs DIR [--out DIR] [--shots DIR] ${Object.keys(SCENARIOS).join('|')}`);
    return 2;
  }
  if (!fs.existsSync(path.join(pageDir, 'index.html'))) {
    console.log(`SKIPPED: no web build in ${pageDir} (scripts/web builds it); the browser test ${scenario} did not run`);
    return SKIP;
  }
  try {
    ({ launch, openPage, inScene, frames, tap, stroke, shot, boxOnPage, until, state } = await import('./browser.mjs'));
  } catch (e) {
    console.error(`FAILED: ${scenario}: the browser helpers do not load (${e.message}); run npm ci in tests/web`);
    return 1;
  }
  if (!fs.existsSync(path.join(packsDir, 'index.json'))) {
    console.error(`FAILED: ${scenario}: no voice packs in ${packsDir} (the build generates them)`);
    return 1;
  }
  fs.mkdirSync(outDir, { recursive: true });
  if (shotsDir) fs.mkdirSync(shotsDir, { recursive: true });
  const site = await serve({ root: pageDir });
  const packs = await serve({ root: packsDir, cors: true });
  const timer = setTimeout(() => {
    console.error(`FAILED: ${scenario} still running after ${LIMIT_MS} ms`);
    process.exit(1);
  }, LIMIT_MS);
  try {
    await SCENARIOS[scenario](site, packs);
    console.log(`PASSED: ${scenario} (screenshots in ${outDir})`);
    return 0;
  } catch (e) {
    console.error(`FAILED: ${scenario}: ${e.message}`);
    if (e.gameLog?.length) console.error('the page said:\n  ' + e.gameLog.slice(-60).join('\n  '));
    console.error(`screenshots so far in ${outDir}`);
    return 1;
  } finally {
    clearTimeout(timer);
    await site.close();
    await packs.close();
  }
}

if (process.argv[1] && path.resolve(process.argv[1]) === path.resolve(new URL(import.meta.url).pathname)) {
  process.exitCode = await main();
}
