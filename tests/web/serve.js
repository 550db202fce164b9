// A small static server for the browser checks: serves one folder on 127.0.0.1, prints its port, keeps the
// verdicts the pages post, and answers a few addresses of its own that a check needs to meet a bad server
// ("/slow/NAME": one byte a second).
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const root = path.resolve(process.argv[2] || '.');
const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.json': 'application/json',
  '.ttf': 'font/ttf', '.otf': 'font/otf', '.ttc': 'font/collection', '.ogg': 'audio/ogg', '.png': 'image/png',
};

const server = http.createServer((req, res) => {
  const url = new URL(req.url, 'http://localhost');
  // A page's verdict and log, for the runner: POST /verdict/KEY.
  if (req.method === 'POST' && url.pathname.startsWith('/verdict/')) {
    const key = url.pathname.slice('/verdict/'.length).replace(/[^A-Za-z0-9_-]/g, '_');
    const parts = [];
    req.on('data', (d) => parts.push(d));
    req.on('end', () => {
      fs.mkdirSync(path.join(root, 'verdicts'), {recursive: true});
      fs.writeFileSync(path.join(root, 'verdicts', key), Buffer.concat(parts));
      res.writeHead(204);
      res.end();
    });
    return;
  }
  // A picture a page drew, as a data URL: POST /shot/NAME.png, kept as shots/NAME.png.
  if (req.method === 'POST' && url.pathname.startsWith('/shot/')) {
    const name = url.pathname.slice('/shot/'.length).replace(/[^A-Za-z0-9_.-]/g, '_');
    const parts = [];
    req.on('data', (d) => parts.push(d));
    req.on('end', () => {
      const text = Buffer.concat(parts).toString();
      fs.mkdirSync(path.join(root, 'shots'), {recursive: true});
      fs.writeFileSync(path.join(root, 'shots', name), Buffer.from(text.slice(text.indexOf(',') + 1), 'base64'));
      res.writeHead(204);
      res.end();
    });
    return;
  }
  if (url.pathname.startsWith('/slow/')) {
    res.writeHead(200, {'Content-Type': 'application/octet-stream'});
    const timer = setInterval(() => res.write('x'), 1000);
    req.on('close', () => clearInterval(timer));
    return;
  }
  const file = path.join(root, decodeURIComponent(url.pathname));
  if (!file.startsWith(root)) {
    res.writeHead(403);
    res.end();
    return;
  }
  fs.readFile(file, (err, data) => {
    if (err) {
      res.writeHead(404);
      res.end('not found');
      return;
    }
    res.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream'});
    res.end(data);
  });
});
server.listen(0, '127.0.0.1', () => console.log(server.address().port));
