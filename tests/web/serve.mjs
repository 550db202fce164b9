// A small static server for the browser tests and the bench page: one folder on a loopback port, with the
// types a browser insists on (a .wasm must be application/wasm to be compiled while it streams), nothing
// cached, and every request remembered so a test can tell what the page fetched. A pack server is the same
// thing with cross-origin reads allowed, since the game fetches its voice packs from another origin.
//
//   node serve.mjs --root DIR [--port N] [--cors]      serves DIR until stopped (prints "PORT n" first)
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const MIME = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.bin': 'application/octet-stream',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.ogg': 'audio/ogg',
  '.wav': 'audio/wav',
  '.txt': 'text/plain; charset=utf-8',
  '.ini': 'text/plain; charset=utf-8',
  '.ttf': 'font/ttf',
  '.woff2': 'font/woff2',
};

export function mimeOf(file) {
  return MIME[path.extname(file).toLowerCase()] ?? 'application/octet-stream';
}

// The file under root that a request path names, or null when it would leave root (dot-dot, encoded or not,
// a NUL, a backslash) or cannot be decoded.
export function resolveUnder(root, urlPath) {
  let p;
  try {
    p = decodeURIComponent(urlPath.split('?')[0].split('#')[0]);
  } catch {
    return null;
  }
  if (p.includes('\0') || p.includes('\\')) return null;
  if (p.split('/').some((seg) => seg === '..')) return null;
  const full = path.resolve(root, '.' + path.posix.normalize('/' + p));
  const base = path.resolve(root);
  if (full !== base && !full.startsWith(base + path.sep)) return null;
  return full;
}

// Starts serving root; resolves to { port, origin, url(p), requests, close() } once listening. mounts maps a
// path prefix ("/bench/") to another folder served under it. requests holds { method, path, status } for
// every request, in order.
export function serve({ root, mounts = {}, port = 0, cors = false, host = '127.0.0.1' }) {
  const requests = [];
  const server = http.createServer((req, res) => {
    const record = { method: req.method, path: req.url, status: 0 };
    requests.push(record);
    const send = (status, headers = {}, body = null) => {
      record.status = status;
      res.writeHead(status, {
        'Cache-Control': 'no-store',
        ...(cors ? { 'Access-Control-Allow-Origin': '*' } : {}),
        ...headers,
      });
      res.end(body);
    };
    if (req.method === 'OPTIONS' && cors) {
      return send(204, { 'Access-Control-Allow-Methods': 'GET, HEAD', 'Access-Control-Allow-Headers': '*' });
    }
    if (req.method !== 'GET' && req.method !== 'HEAD') return send(405, { Allow: 'GET, HEAD' });
    const prefix = Object.keys(mounts)
      .sort((a, b) => b.length - a.length)
      .find((m) => req.url.startsWith(m));
    let file = prefix ? resolveUnder(mounts[prefix], req.url.slice(prefix.length - 1)) : resolveUnder(root, req.url);
    if (!file) return send(403, { 'Content-Type': 'text/plain' }, 'outside the served folder\n');
    fs.stat(file, (err, st) => {
      if (!err && st.isDirectory()) {
        file = path.join(file, 'index.html');
        try {
          st = fs.statSync(file);
        } catch (e) {
          err = e;
        }
      }
      if (err || !st.isFile()) return send(404, { 'Content-Type': 'text/plain' }, 'not found\n');
      record.status = 200;
      res.writeHead(200, {
        'Content-Type': mimeOf(file),
        'Content-Length': st.size,
        'Cache-Control': 'no-store',
        ...(cors ? { 'Access-Control-Allow-Origin': '*' } : {}),
      });
      if (req.method === 'HEAD') return res.end();
      fs.createReadStream(file).pipe(res);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      const actual = server.address().port;
      const origin = `http://${host}:${actual}`;
      resolve({
        port: actual,
        origin,
        url: (p = '/') => origin + (p.startsWith('/') ? p : '/' + p),
        requests,
        close: () =>
          new Promise((done) => {
            server.closeAllConnections?.();
            server.close(() => done());
          }),
      });
    });
  });
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const opt = (name) => {
    const i = args.indexOf(name);
    return i >= 0 ? args[i + 1] : undefined;
  };
  const root = opt('--root');
  if (!root || !fs.existsSync(root)) {
    console.error('usage: node serve.mjs --root DIR [--port N] [--cors]');
    process.exit(2);
  }
  const s = await serve({ root, port: Number(opt('--port') ?? 0), cors: args.includes('--cors') });
  console.log(`PORT ${s.port}`);
  console.log(`serving ${path.resolve(root)} at ${s.origin}/`);
}
