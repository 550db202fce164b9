// The bench page's measuring. The game runs in a frame of the page, one size after another. Every animation
// frame callback of the game's window is timed with performance.now (the game's whole frame: input, steps,
// drawing, the copy to the canvas), first in the menu with its animals alive, then in the colouring stage of
// the seal while a finger strokes 90 units back and forth each frame (about what the native scene benches
// do). Results go into the table, the summary line and window.czBench for a driver to read.
import { worldToPage } from './lib/view.mjs';
import { HOOK_STATE, SCENES, pageUrl } from './lib/hook.mjs';
import { fingerEvent } from './lib/finger.mjs';

const q = new URLSearchParams(location.search);
const sizes = (q.get('sizes') || '1280x720,1920x1080').split(',').map((s) => s.split('x').map(Number));
const FRAMES = Math.max(10, Number(q.get('frames') || 300));
const SETTLE = 60;
const gamePage = new URL(q.get('game') || '../', location.href).toString();
const gameArgs = (q.get('args') || '--seed 7 --now 2026-12-23T10:00:00').split(' ').filter(Boolean);

const SEAL_IN_MENU = [100, 195];
const STROKE_FROM = [400, 330];
const STROKE_WIDTH = 90;

const bench = (window.czBench = { done: false, error: null, results: [], summary: '' });
const status = (s) => (document.getElementById('status').textContent = s);

function percentiles(ms) {
  const s = [...ms].sort((a, b) => a - b);
  return { median: s[Math.floor(s.length / 2)], p95: s[Math.min(s.length - 1, Math.floor((s.length * 95) / 100))], max: s[s.length - 1] };
}

// Wraps the game window's requestAnimationFrame, so each frame the game asks for is timed; before() runs
// ahead of the frame (outside the timing), for the finger's next move. A callback in which the game ran no
// frame (a display faster than the game's rate) is not counted.
function instrument(win) {
  const raf = win.requestAnimationFrame.bind(win);
  const rec = { on: false, work: [], starts: [], before: null };
  const framesRun = () => HOOK_STATE(win)?.frame;
  win.requestAnimationFrame = (cb) =>
    raf((ts) => {
      if (rec.on && rec.before) rec.before();
      const before = framesRun();
      const a = win.performance.now();
      try {
        cb(ts);
      } finally {
        const b = win.performance.now();
        if (rec.on && framesRun() !== before) {
          rec.work.push(b - a);
          rec.starts.push(a);
        }
      }
    });
  return rec;
}

const nextFrame = () => new Promise((r) => requestAnimationFrame(r));

async function until(win, what, test, timeoutMs = 120000) {
  const t0 = performance.now();
  for (;;) {
    let s = null;
    try {
      s = HOOK_STATE(win);
    } catch {
      s = null;
    }
    if (s && test(s)) return s;
    if (performance.now() - t0 > timeoutMs) throw new Error(`timed out waiting for ${what} (last ${JSON.stringify(s)})`);
    await nextFrame();
  }
}

async function frames(win, n) {
  const from = (await until(win, 'the game to run', (s) => Number.isFinite(s.frame))).frame;
  await until(win, `${n} frames`, (s) => s.frame >= from + n);
}

function canvasOf(win) {
  const c = win.document.querySelector('canvas');
  if (!c) throw new Error('the game page has no canvas');
  return c;
}

function finger(win, type, x, y) {
  const c = canvasOf(win);
  const r = c.getBoundingClientRect();
  const p = worldToPage(r, c.width, c.height, x, y);
  fingerEvent(win, c, type, p.x, p.y);
}

async function measure(rec, n) {
  rec.work = [];
  rec.starts = [];
  rec.on = true;
  while (rec.work.length < n) await nextFrame();
  rec.on = false;
  rec.before = null;
  const work = rec.work.slice(0, n);
  const gaps = rec.starts.slice(1, n).map((t, i) => t - rec.starts[i]);
  return { ...percentiles(work), frames: work.length, intervalP95: percentiles(gaps).p95 };
}

function report(scene, [w, h], r) {
  const row = { scene, width: w, height: h, ...r };
  bench.results.push(row);
  const tr = document.createElement('tr');
  for (const v of [scene, `${w}x${h}`, r.frames, r.median.toFixed(2), r.p95.toFixed(2), r.max.toFixed(2), r.intervalP95.toFixed(2)]) {
    const td = document.createElement('td');
    td.textContent = v;
    tr.appendChild(td);
  }
  document.querySelector('#results tbody').appendChild(tr);
}

async function runSize([w, h]) {
  const holder = document.getElementById('stage');
  const frame = document.createElement('iframe');
  frame.width = w;
  frame.height = h;
  frame.style.width = `${w}px`;
  frame.style.height = `${h}px`;
  holder.replaceChildren(frame);
  const loaded = new Promise((r) => frame.addEventListener('load', r, { once: true }));
  frame.src = pageUrl(gamePage, gameArgs);
  await loaded;
  const win = frame.contentWindow;
  const rec = instrument(win);

  status(`${w}x${h}: waiting for the menu`);
  // The menu takes touches once the rest of the assets is in.
  await until(win, 'the menu', (s) => s.scene === SCENES.menu && s.restLoaded);
  await frames(win, SETTLE);
  status(`${w}x${h}: menu`);
  report('menu', [w, h], await measure(rec, FRAMES));

  status(`${w}x${h}: opening the seal`);
  finger(win, 'down', ...SEAL_IN_MENU);
  await frames(win, 3);
  finger(win, 'up', ...SEAL_IN_MENU);
  await until(win, 'the colouring stage', (s) => s.scene === SCENES.stage);
  // The stage zooms to the first part before it takes paint.
  await frames(win, 150);
  finger(win, 'down', ...STROKE_FROM);
  await frames(win, 2);
  let right = true;
  rec.before = () => {
    finger(win, 'move', STROKE_FROM[0] + (right ? STROKE_WIDTH : 0), STROKE_FROM[1]);
    right = !right;
  };
  status(`${w}x${h}: colouring`);
  report('colouring', [w, h], await measure(rec, FRAMES));
  finger(win, 'up', ...STROKE_FROM);
  await frames(win, 2);
  // The frame stays until the next size replaces it, so the last one can be looked at.
}

// One line a script can read: scene_size_median_ms=.. scene_size_p95_ms=.. for each run.
function summaryLine() {
  return bench.results
    .map((r) => `web_${r.scene}_${r.height}p_median_ms=${r.median.toFixed(2)} web_${r.scene}_${r.height}p_p95_ms=${r.p95.toFixed(2)}`)
    .join(' ');
}

(async () => {
  try {
    for (const size of sizes) await runSize(size);
    bench.summary = summaryLine();
    document.getElementById('summary').textContent = bench.summary;
    status(`done (${navigator.userAgent.match(/Chrom\w+\/[\d.]+/)?.[0] ?? navigator.userAgent})`);
  } catch (e) {
    bench.error = String(e && e.message ? e.message : e);
    status(`failed: ${bench.error}`);
  } finally {
    bench.done = true;
  }
})();
