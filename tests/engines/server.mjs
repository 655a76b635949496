// A static file server on 127.0.0.1 and a port the system picks: each URL's
// first folder names one of the served folders, and nothing outside them is
// given out.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, sep } from 'node:path';

const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript', '.json': 'application/json',
  '.png': 'image/png', '.map': 'application/json',
};

// `roots` maps a URL's first folder to a folder on disk. Resolves to
// { url, close() } once the server listens.
export function serve(roots) {
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const [, root, ...rest] = path.split('/');
    const relative = normalize(rest.join('/'));
    if (!(root in roots) || relative.startsWith('..') || relative.startsWith(sep)) {
      response.writeHead(404).end();
      return;
    }
    try {
      const body = await readFile(join(roots[root], relative));
      response.writeHead(200, { 'Content-Type': types[extname(path)] ?? 'application/octet-stream',
                                'Cache-Control': 'no-store' }).end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      resolve({
        url: `http://127.0.0.1:${port}`,
        close: () => new Promise((done) => { server.closeAllConnections?.(); server.close(() => done()); }),
      });
    });
  });
}
