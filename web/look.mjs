// Looks at the browser build as a person would: opens the page in headless chromium over the DevTools
// protocol, waits for scenes, taps, takes screenshots, and reports the bytes fetched before the first frame.
//   node --experimental-websocket web/look.mjs URL OUTDIR [--size WxH] [--dpr N] [--touch] [--gesture-audio] STEP...
// Steps: "scene:NAME" waits for a scene, "rest" for the second asset package, "wait:MS", "tap:X,Y" (fractions
// of the page), "drag:X1,Y1,X2,Y2", "shot:NAME" (OUTDIR/NAME.png), "hide" / "show" (page visibility),
// "offline" (no network from here on), "reload", "eval:EXPR" (its value goes into the report).
// Prints one JSON line at the end: timings, bytes and the page's own state.
import { spawn } from 'node:child_process';
import { mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const args = process.argv.slice(2);
const url = args.shift();
const outDir = args.shift();
let width = 1280, height = 720, dpr = 1, touch = false, gestureAudio = false;
const steps = [];
for (let i = 0; i < args.length; ++i) {
  if (args[i] === '--size') [width, height] = args[++i].split('x').map(Number);
  else if (args[i] === '--dpr') dpr = Number(args[++i]);
  else if (args[i] === '--touch') touch = true;
  // As a real browser: audio only after the first tap or key.
  else if (args[i] === '--gesture-audio') gestureAudio = true;
  else steps.push(args[i]);
}

const profile = mkdtempSync(join(tmpdir(), 'cz-look-'));
const port = 9300 + Math.floor(Math.random() * 500);
const browser = spawn('chromium', ['--headless=new', '--no-sandbox', '--disable-gpu', `--remote-debugging-port=${port}`,
  `--user-data-dir=${profile}`, `--window-size=${width},${height}`, 'about:blank']
  .concat(gestureAudio ? [] : ['--autoplay-policy=no-user-gesture-required']), { stdio: 'ignore' });
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function target() {
  for (let i = 0; i < 100; ++i) {
    try {
      const list = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
      const page = list.find((t) => t.type === 'page');
      if (page) return page.webSocketDebuggerUrl;
    } catch (e) {}
    await sleep(100);
  }
  throw new Error('chromium did not start');
}

const ws = new WebSocket(await target());
await new Promise((r) => ws.addEventListener('open', r, { once: true }));
let nextId = 1;
const waiting = new Map();
const listeners = [];
ws.addEventListener('message', (m) => {
  const msg = JSON.parse(m.data);
  if (msg.id && waiting.has(msg.id)) {
    const { resolve, reject } = waiting.get(msg.id);
    waiting.delete(msg.id);
    msg.error ? reject(new Error(msg.error.message)) : resolve(msg.result);
  } else if (msg.method) {
    for (const l of listeners) l(msg);
  }
});
const send = (method, params = {}) => new Promise((resolve, reject) => {
  const id = nextId++;
  waiting.set(id, { resolve, reject });
  ws.send(JSON.stringify({ id, method, params }));
});
const state = async () => {
  const r = await send('Runtime.evaluate', { expression: 'JSON.stringify(window.crayonzoo || {})', returnByValue: true });
  return JSON.parse(r.result.value || '{}');
};

const bytes = { total: 0, beforeFirstFrame: null, byUrl: {} };
const consoleLines = [];
listeners.push((msg) => {
  if (msg.method === 'Network.loadingFinished') bytes.total += msg.params.encodedDataLength;
  if (msg.method === 'Network.responseReceived') bytes.byUrl[msg.params.requestId] = msg.params.response.url;
  if (msg.method === 'Runtime.consoleAPICalled') {
    consoleLines.push(msg.params.args.map((a) => a.value ?? a.description ?? '').join(' '));
  }
});

await send('Network.enable');
await send('Runtime.enable');
await send('Page.enable');
// Every byte counted comes over the wire: no HTTP cache (the service worker still answers once installed).
await send('Network.setCacheDisabled', { cacheDisabled: true });
await send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: dpr, mobile: touch });
if (touch) await send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
const started = Date.now();
await send('Page.navigate', { url });

// Bytes before the first frame: sampled as soon as the page reports its first frame.
(async () => {
  while (bytes.beforeFirstFrame === null) {
    const s = await state().catch(() => ({}));
    if (s.firstFrameMs) bytes.beforeFirstFrame = bytes.total;
    await sleep(50);
  }
})();

async function waitFor(pred, what, ms = 120000) {
  const until = Date.now() + ms;
  while (Date.now() < until) {
    const s = await state().catch(() => ({}));
    if (s.problem) throw new Error('page: ' + s.problem);
    if (pred(s)) return s;
    await sleep(100);
  }
  throw new Error('timed out waiting for ' + what + ': ' + JSON.stringify(await state()));
}

async function pointer(type, x, y, id = 0) {
  const px = x * width, py = y * height;
  if (touch) {
    const kind = { down: 'touchStart', move: 'touchMove', up: 'touchEnd' }[type];
    await send('Input.dispatchTouchEvent', { type: kind, touchPoints: type === 'up' ? [] : [{ x: px, y: py, id }] });
  } else {
    const kind = { down: 'mousePressed', move: 'mouseMoved', up: 'mouseReleased' }[type];
    await send('Input.dispatchMouseEvent', { type: kind, x: px, y: py, button: 'left', buttons: type === 'up' ? 0 : 1,
                                             clickCount: 1 });
  }
}

const report = { url, width, height, dpr, shots: [] };
try {
  for (const step of steps) {
    const [verb, arg = ''] = step.split(/:(.*)/s);
    if (verb === 'scene') await waitFor((s) => s.scene === arg, 'scene ' + arg);
    else if (verb === 'rest') await waitFor((s) => s.restLoaded, 'the second package');
    else if (verb === 'wait') await sleep(Number(arg));
    else if (verb === 'tap') {
      const [x, y] = arg.split(',').map(Number);
      await pointer('down', x, y);
      await sleep(80);
      await pointer('up', x, y);
    } else if (verb === 'drag') {
      const [x1, y1, x2, y2] = arg.split(',').map(Number);
      await pointer('down', x1, y1);
      for (let i = 1; i <= 20; ++i) {
        await sleep(20);
        await pointer('move', x1 + (x2 - x1) * i / 20, y1 + (y2 - y1) * i / 20);
      }
      await pointer('up', x2, y2);
    } else if (verb === 'shot') {
      const shot = await send('Page.captureScreenshot', { format: 'png' });
      const file = join(outDir, arg + '.png');
      writeFileSync(file, Buffer.from(shot.data, 'base64'));
      report.shots.push(file);
    } else if (verb === 'offline') {
      await send('Network.emulateNetworkConditions', { offline: true, latency: 0, downloadThroughput: -1,
                                                      uploadThroughput: -1 });
    } else if (verb === 'reload') {
      await send('Page.reload', { ignoreCache: false });
      await sleep(300);
    } else if (verb === 'eval') {
      const r = await send('Runtime.evaluate', { expression: arg, returnByValue: true, awaitPromise: true });
      (report.evals = report.evals || []).push({ [arg]: r.result.value ?? r.result.description });
    } else if (verb === 'hide' || verb === 'show') {
      await send('Emulation.setFocusEmulationEnabled', { enabled: verb === 'show' });
      await send('Page.setWebLifecycleState', { state: verb === 'hide' ? 'frozen' : 'active' });
    } else {
      throw new Error('unknown step ' + step);
    }
  }
  report.ok = true;
} catch (e) {
  report.ok = false;
  report.error = String(e.message || e);
}
report.page = await state().catch(() => ({}));
report.ms = Date.now() - started;
report.bytesBeforeFirstFrame = bytes.beforeFirstFrame;
report.bytesTotal = bytes.total;
report.console = consoleLines.slice(-15);
console.log(JSON.stringify(report));
ws.close();
browser.kill();
await sleep(200);
rmSync(profile, { recursive: true, force: true });
process.exit(report.ok ? 0 : 1);
