// Driving the game's page in headless chromium: starting the browser, reading the page's test hook (frame
// count and scene), waiting on it, and touching the canvas at world positions as a child's finger would.
import fs from 'node:fs';
import puppeteer from 'puppeteer-core';
import { worldToPage } from './view.mjs';
import { decodePng } from './png.mjs';
import { HOOK_STATE } from './hook.mjs';

export const CHROMIUM = process.env.CZ_CHROMIUM || '/usr/bin/chromium';

// A fresh browser (its own profile, so a first start is a first start) with a touch screen of w x h CSS
// pixels at one device pixel per CSS pixel; lang is the browser's language, as a device's setting would be.
export async function launch({ width = 1280, height = 720, lang = 'en-US' } = {}) {
  if (!fs.existsSync(CHROMIUM)) throw new Error(`no chromium at ${CHROMIUM} (scripts/setup installs it)`);
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: [
      '--no-sandbox',
      '--headless=new',
      // Headless chromium takes the page's languages (navigator.language) from --accept-lang, not --lang.
      `--lang=${lang}`,
      `--accept-lang=${lang},${lang.split('-')[0]}`,
      `--window-size=${width},${height}`,
      '--autoplay-policy=no-user-gesture-required',
      '--mute-audio',
      '--no-first-run',
      '--no-default-browser-check',
      '--disable-background-timer-throttling',
      '--disable-renderer-backgrounding',
      '--disable-backgrounding-occluded-windows',
    ],
    env: { ...process.env, LANGUAGE: lang.replace('-', '_'), LANG: `${lang.replace('-', '_')}.UTF-8` },
    defaultViewport: { width, height, deviceScaleFactor: 1, hasTouch: true, isLandscape: true },
    protocolTimeout: 120000,
  });
  return browser;
}

// A page that remembers what the game printed, for the failure message.
export async function openPage(browser, lang = 'en-US') {
  const page = await browser.newPage();
  const log = [];
  page.on('console', (m) => log.push(`[${m.type()}] ${m.text()}`));
  page.on('pageerror', (e) => log.push(`[pageerror] ${e.message}`));
  page.on('requestfailed', (r) => log.push(`[requestfailed] ${r.url()} ${r.failure()?.errorText ?? ''}`));
  await page.setExtraHTTPHeaders({ 'Accept-Language': `${lang},${lang.split('-')[0]};q=0.9` });
  page.gameLog = log;
  return page;
}

// The page's test hook: { frame, scene } once the game runs, null before.
export async function state(page) {
  return page.evaluate(HOOK_STATE);
}

// Waits until test(state) holds, reading the hook once an animation frame; fails with what was last seen.
export async function until(page, what, test, timeoutMs = 60000) {
  const started = Date.now();
  let last = null;
  for (;;) {
    try {
      last = await state(page);
    } catch (e) {
      // A page that is navigating has no hook for a moment.
      last = { error: e.message };
    }
    if (last?.problem) throw new Error(`the page gave up: ${last.problem}`);
    if (last && !last.error && test(last)) return last;
    if (Date.now() - started > timeoutMs) {
      throw new Error(`timed out after ${timeoutMs} ms waiting for ${what}; last seen ${JSON.stringify(last)}`);
    }
    await new Promise((r) => setTimeout(r, 20));
  }
}

export const inScene = (page, name, timeoutMs) => until(page, `scene ${name}`, (s) => s.scene === name, timeoutMs);

// Lets n frames of the game pass.
export async function frames(page, n, timeoutMs = 60000) {
  const from = (await until(page, 'the game to run', (s) => Number.isFinite(s.frame), timeoutMs)).frame;
  return until(page, `${n} frames after frame ${from}`, (s) => s.frame >= from + n, timeoutMs);
}

// The canvas the game draws into: its box on the page and its backing size.
async function canvasBox(page) {
  const box = await page.evaluate(() => {
    const c = document.querySelector('canvas');
    if (!c) return null;
    const r = c.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height, w: c.width, h: c.height };
  });
  if (!box || !box.w || !box.h) throw new Error('the page has no canvas with a size');
  return box;
}

export async function toPage(page, x, y) {
  const b = await canvasBox(page);
  return worldToPage(b, b.w, b.h, x, y);
}

// A finger: down at a world point, held for a few frames, up. Each step waits a frame so the game sees it.
export async function tap(page, x, y, holdFrames = 3) {
  const p = await toPage(page, x, y);
  await page.touchscreen.touchStart(p.x, p.y);
  await frames(page, holdFrames);
  await page.touchscreen.touchEnd();
  await frames(page, 1);
}

// A finger put down at the first world point and drawn through the others, framesPerStep frames a point.
// onStep(i) runs after point i, for a screenshot in the middle of a stroke.
export async function stroke(page, points, { framesPerStep = 2, onStep } = {}) {
  const first = await toPage(page, points[0][0], points[0][1]);
  await page.touchscreen.touchStart(first.x, first.y);
  await frames(page, framesPerStep);
  for (let i = 1; i < points.length; i++) {
    const p = await toPage(page, points[i][0], points[i][1]);
    await page.touchscreen.touchMove(p.x, p.y);
    await frames(page, framesPerStep);
    if (onStep) await onStep(i);
  }
  await page.touchscreen.touchEnd();
  await frames(page, 1);
}

// A screenshot of the page, written to file when one is given, and decoded for looking at pixels.
export async function shot(page, file) {
  const buf = Buffer.from(await page.screenshot({ type: 'png' }));
  if (file) fs.writeFileSync(file, buf);
  return decodePng(buf);
}

// A world box in screenshot pixels.
export async function boxOnPage(page, { x0, y0, x1, y1 }) {
  const a = await toPage(page, x0, y0);
  const b = await toPage(page, x1, y1);
  return { x0: a.x, y0: a.y, x1: b.x, y1: b.y };
}
