// The browser tests' own helpers, without a browser: the view arithmetic that turns world units into taps,
// and the static server the page and the voice packs are served from.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import http from 'node:http';
import { viewFor, aligned, worldToPage } from './view.mjs';
import { serve, resolveUnder, mimeOf } from './serve.mjs';
import { decodePng, pixel, countNear } from './png.mjs';
import zlib from 'node:zlib';

const near = (a, b, what) => assert.ok(Math.abs(a - b) < 0.01, `${what}: ${a} is not ${b}`);

test('the view of each window shape', () => {
  const cases = [
    // w, h, gameW, gameH, viewX, viewY, displayW, displayH
    [1024, 575, 1024, 575, 0, 0, 1024, 575],
    [1920, 1080, 1024, 576, 0, -0.5, 1920, 1080],
    [2400, 1080, 1277.78, 575, -126.89, 0, 2400, 1080],
    [2048, 1536, 1024, 768, 0, -96.5, 2048, 1536],
    [3000, 1000, 1440, 575, -208, 0, 2504.35, 1000],
    [1280, 1024, 1024, 800, 0, -112.5, 1280, 1000],
    [1080, 2340, 1245.83, 575, -110.92, 0, 2340, 1080],
  ];
  for (const [w, h, gw, gh, vx, vy, dw, dh] of cases) {
    const v = viewFor(w, h);
    const at = `${w}x${h}`;
    near(v.gameW, gw, `${at} game width`);
    near(v.gameH, gh, `${at} game height`);
    near(v.viewX, vx, `${at} view x`);
    near(v.viewY, vy, `${at} view y`);
    near(v.displayW, dw, `${at} display width`);
    near(v.displayH, dh, `${at} display height`);
  }
});

test('buttons move out to the nearest edges', () => {
  const v = viewFor(2400, 1080);
  near(aligned(v, 60, 50).x, -66.89, 'left button');
  near(aligned(v, 964, 50).x, 1090.89, 'right button');
  near(aligned(v, 512, 50).x, 512 - 126.89, 'a button on the centre line counts as left');
  near(aligned(viewFor(1024, 575), 964, 500).y, 500, 'nothing moves at the reference shape');
});

test('world points land on the page where the frame shows them', () => {
  // A canvas shown at half its backing size, 10 px from the page's corner.
  const rect = { left: 10, top: 20, width: 640, height: 360 };
  const centre = worldToPage(rect, 1280, 720, 512, 287.5);
  near(centre.x, 330, 'centre x');
  near(centre.y, 200, 'centre y');
  const corner = worldToPage(rect, 1280, 720, 0, -0.5);
  near(corner.x, 10, 'top-left x');
  near(corner.y, 20, 'top-left y');
  // Wider than the widest view: the frame is centred with bands at the sides.
  const wide = worldToPage({ left: 0, top: 0, width: 3000, height: 1000 }, 3000, 1000, -208, 0);
  near(wide.x, (3000 - 2504.35) / 2, 'left edge of a banded frame');
});

// Paths are sent as written: a URL object would fold the dot-dot segments away before they reach the server.
function get(url, headers = {}) {
  const u = new URL(url);
  const rawPath = url.slice(u.origin.length);
  return new Promise((resolve, reject) => {
    http
      .get({ host: u.hostname, port: u.port, path: rawPath, headers }, (res) => {
        const chunks = [];
        res.on('data', (c) => chunks.push(c));
        res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
      })
      .on('error', reject);
  });
}

test('the server serves files with their types, and nothing outside its folder', async (t) => {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'cz-serve-'));
  const secret = fs.mkdtempSync(path.join(os.tmpdir(), 'cz-secret-'));
  t.after(() => {
    fs.rmSync(root, { recursive: true, force: true });
    fs.rmSync(secret, { recursive: true, force: true });
  });
  fs.writeFileSync(path.join(root, 'index.html'), '<!doctype html>');
  fs.writeFileSync(path.join(root, 'game.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d]));
  fs.mkdirSync(path.join(root, 'sound de'));
  fs.writeFileSync(path.join(root, 'sound de', 'a.ogg'), 'OggS');
  fs.writeFileSync(path.join(secret, 'key.txt'), 'no');
  const extra = fs.mkdtempSync(path.join(os.tmpdir(), 'cz-extra-'));
  t.after(() => fs.rmSync(extra, { recursive: true, force: true }));
  fs.writeFileSync(path.join(extra, 'bench.js'), '//');
  const s = await serve({ root, mounts: { '/bench/': extra } });
  t.after(() => s.close());

  const cases = [
    ['/', 200, 'text/html; charset=utf-8'],
    ['/game.wasm', 200, 'application/wasm'],
    ['/game.wasm?v=3', 200, 'application/wasm'],
    ['/sound%20de/a.ogg', 200, 'audio/ogg'],
    ['/missing.js', 404],
    ['/bench/bench.js', 200, 'text/javascript; charset=utf-8'],
    ['/bench/index.html', 404],
    ['/bench/../game.wasm', 403],
    [`/bench/..%2f..%2f${path.basename(secret)}/key.txt`, 403],
    ['/sound%20de/', 404],
    [`/..%2f${path.basename(secret)}/key.txt`, 403],
    ['/%2e%2e/etc/passwd', 403],
    ['/a%00.html', 403],
    ['/%E0%A4%A', 403],
  ];
  for (const [p, status, type] of cases) {
    const r = await get(s.url(p));
    assert.equal(r.status, status, p);
    if (type) assert.equal(r.headers['content-type'], type, p);
    assert.equal(r.headers['cache-control'], 'no-store', p);
    assert.equal(r.headers['access-control-allow-origin'], undefined, `${p}: same origin only`);
  }
  assert.deepEqual((await get(s.url('/game.wasm'))).body, Buffer.from([0, 0x61, 0x73, 0x6d]));
  assert.deepEqual(
    s.requests.slice(0, 2).map((r) => [r.path, r.status]),
    [['/', 200], ['/game.wasm', 200]],
  );
});

test('a pack server lets other origins read', async (t) => {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'cz-packs-'));
  t.after(() => fs.rmSync(root, { recursive: true, force: true }));
  fs.writeFileSync(path.join(root, 'index.json'), '{}');
  const s = await serve({ root, cors: true });
  t.after(() => s.close());
  const r = await get(s.url('/index.json'), { Origin: 'http://127.0.0.1:1' });
  assert.equal(r.status, 200);
  assert.equal(r.headers['access-control-allow-origin'], '*');
  assert.equal(r.headers['content-type'], 'application/json');
});

test('request paths never resolve outside the root', () => {
  const root = path.resolve('/srv/page');
  assert.equal(resolveUnder(root, '/a/b.js'), '/srv/page/a/b.js');
  assert.equal(resolveUnder(root, '/a/./b.js'), '/srv/page/a/b.js');
  assert.equal(resolveUnder(root, '//etc/passwd'), '/srv/page/etc/passwd');
  for (const bad of ['/../x', '/a/../../x', '/%2e%2e/x', '/a\\..\\x', '/%zz']) assert.equal(resolveUnder(root, bad), null, bad);
  assert.equal(mimeOf('x/y.WASM'), 'application/wasm');
  assert.equal(mimeOf('noext'), 'application/octet-stream');
});

// A PNG written here with every row filter, as a browser may choose any of them per row.
function encodePng(width, height, channels, px, filters) {
  const type = { 1: 0, 3: 2, 4: 6 }[channels];
  const stride = width * channels;
  const rows = [];
  for (let y = 0; y < height; y++) {
    const f = filters[y % filters.length];
    const row = Buffer.alloc(stride + 1);
    row[0] = f;
    for (let i = 0; i < stride; i++) {
      const cur = px[y * stride + i];
      const a = i >= channels ? px[y * stride + i - channels] : 0;
      const b = y > 0 ? px[(y - 1) * stride + i] : 0;
      const c = y > 0 && i >= channels ? px[(y - 1) * stride + i - channels] : 0;
      const p = a + b - c;
      const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const pred = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][f];
      row[i + 1] = (cur - pred) & 255;
    }
    rows.push(row);
  }
  const chunk = (kind, data) => {
    const len = Buffer.alloc(4);
    len.writeUInt32BE(data.length);
    return Buffer.concat([len, Buffer.from(kind, 'latin1'), data, Buffer.alloc(4)]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr[8] = 8;
  ihdr[9] = type;
  const z = zlib.deflateSync(Buffer.concat(rows));
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', z.subarray(0, 7)),
    chunk('IDAT', z.subarray(7)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

test('screenshots decode whatever row filters they use', () => {
  for (const channels of [1, 3, 4]) {
    const w = 7, h = 10;
    const px = Buffer.alloc(w * h * channels);
    for (let i = 0; i < px.length; i++) px[i] = (i * 37 + (i >> 3) * 101) & 255;
    const img = decodePng(encodePng(w, h, channels, px, [0, 1, 2, 3, 4]));
    assert.equal(img.width, w);
    assert.equal(img.height, h);
    for (let y = 0; y < h; y++)
      for (let x = 0; x < w; x++) {
        const s = (y * w + x) * channels;
        const want = channels === 1 ? [px[s], px[s], px[s], 255] : [px[s], px[s + 1], px[s + 2], channels === 4 ? px[s + 3] : 255];
        assert.deepEqual(pixel(img, x, y), want, `${channels} channels at ${x},${y}`);
      }
  }
  assert.throws(() => decodePng(Buffer.from('GIF89a')), /not a PNG/);
});

test('counting pixels near a colour keeps to the box and the picture', () => {
  const px = Buffer.alloc(4 * 4 * 3, 0);
  for (const [x, y] of [[0, 0], [1, 1], [3, 3]]) px.set([250, 5, 250], (y * 4 + x) * 3);
  const img = decodePng(encodePng(4, 4, 3, px, [1]));
  assert.equal(countNear(img, { x0: 0, y0: 0, x1: 4, y1: 4 }, [255, 0, 252], 8), 3);
  assert.equal(countNear(img, { x0: -5, y0: -5, x1: 2, y1: 2 }, [255, 0, 252], 8), 2);
  assert.equal(countNear(img, { x0: 0, y0: 0, x1: 4, y1: 4 }, [255, 0, 252], 2), 0);
});
