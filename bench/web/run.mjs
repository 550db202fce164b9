// Runs the bench page in headless chromium and prints its figures, the summary line last.
//
//   node bench/web/run.mjs --page DIR [--sizes 1280x720,1920x1080] [--frames 300] [--shot FILE]
//
// DIR is the built web page; the bench page is served beside it under /bench/.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from '../../tests/web/serve.mjs';
import { launch } from '../../tests/web/browser.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const opt = (name, dflt) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : dflt;
};
const pageDir = opt('--page');
const sizes = opt('--sizes', '1280x720,1920x1080');
const frames = opt('--frames', '300');
const shotFile = opt('--shot');
if (!pageDir || !fs.existsSync(path.join(pageDir, 'index.html'))) {
  console.error(`bench: no built web page in ${pageDir ?? '(none given)'} (scripts/web builds it)`);
  process.exit(2);
}

const site = await serve({ root: pageDir, mounts: { '/bench/lib/': path.join(here, '../../tests/web'), '/bench/': here } });
const [maxW, maxH] = sizes.split(',').map((s) => s.split('x').map(Number)).reduce(([a, b], [w, h]) => [Math.max(a, w), Math.max(b, h)], [0, 0]);
const browser = await launch({ width: maxW, height: maxH });
let code = 0;
try {
  const page = await browser.newPage();
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push(`[pageerror] ${e.message}`));
  await page.goto(site.url(`/bench/index.html?sizes=${sizes}&frames=${frames}`), { waitUntil: 'load' });
  // Polled from here: one long wait inside the page would outlast the protocol's time-out.
  const t0 = Date.now();
  let bench = null, said = '';
  for (;;) {
    bench = await page.evaluate(() => ({ ...window.czBench, status: document.getElementById('status')?.textContent }));
    if (bench.done) break;
    if (bench.status !== said) console.error(`bench: ${(said = bench.status)}`);
    if (Date.now() - t0 > 15 * 60 * 1000) {
      bench.error = `still running after 15 minutes (${bench.status})`;
      break;
    }
    await new Promise((r) => setTimeout(r, 500));
  }
  if (shotFile) await page.screenshot({ path: shotFile });
  if (bench.error) {
    console.error(`bench: ${bench.error}`);
    if (log.length) console.error('the page said:\n  ' + log.slice(-40).join('\n  '));
    code = 1;
  } else {
    const ua = await browser.version();
    console.log(`browser: ${ua}, headless, one device pixel per CSS pixel`);
    console.log(`machine: ${os.cpus()[0]?.model ?? 'unknown'}, ${os.cpus().length} cores seen`);
    for (const r of bench.results) {
      console.log(`${r.scene.padEnd(10)} ${`${r.width}x${r.height}`.padEnd(10)} frames=${r.frames} median_ms=${r.median.toFixed(2)} p95_ms=${r.p95.toFixed(2)} max_ms=${r.max.toFixed(2)} interval_p95_ms=${r.intervalP95.toFixed(2)}`);
    }
    console.log(bench.summary);
  }
} finally {
  await browser.close().catch(() => {});
  await site.close();
}
process.exit(code);
