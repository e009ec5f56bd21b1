// The loopback server seen from outside the browser: who it answers, what it
// serves, what strangers cannot do to it, and how it stops.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { after, before, describe, test } from 'node:test';
import net from 'node:net';
import { readFile, rm } from 'node:fs/promises';
import { WINDOWS_BUILD, copyHome, dbHeader, rawGet, startProgram } from './harness.mjs';

const SQLITE_HEADER = Buffer.from('SQLite format 3\0', 'latin1');

describe('requests', () => {
  let program;
  let cookie;
  before(async () => {
    program = await startProgram();
    const first = await rawGet(program.port, `/?key=${program.key}`);
    assert.equal(first.status, 302);
    cookie = first.headers.match(/Set-Cookie: ([^;]+)/i)[1];
  });
  after(async () => {
    await program.stop();
  });

  test('without the secret nothing is answered', async () => {
    for (const target of ['/', '/menu/css/app.css', '/menu/Model/Main.html', '/api/progress', '/?key=0123']) {
      const r = await rawGet(program.port, target);
      assert.equal(r.status, 403, target);
    }
    const wrong = await rawGet(program.port, '/', { Cookie: cookie.replace(/=.*/, '=0000') });
    assert.equal(wrong.status, 403);
    assert.equal((await rawGet(program.port, '/', { Cookie: cookie })).status, 200);
  });

  test('a foreign Host header is refused, with or without the secret', async () => {
    for (const host of [`evil.example:${program.port}`, `127.0.0.1.nip.io:${program.port}`, '127.0.0.1']) {
      assert.equal((await rawGet(program.port, '/', { Cookie: cookie, Host: host })).status, 403, host);
      assert.equal((await rawGet(program.port, `/?key=${program.key}`, { Host: host })).status, 403, host);
    }
    assert.equal((await rawGet(program.port, '/', { Cookie: cookie, Host: `localhost:${program.port}` })).status, 200);
  });

  test('nothing outside Menu/ is ever served', async () => {
    const locked = await dbHeader(program.home);
    for (const target of [
      '/menu/../Data/Maindb.db', '/menu/%2e%2e/Data/Maindb.db', '/menu/%2E%2E/%2E%2E/etc/passwd',
      '/menu/css/..%2f..%2fData%2fMaindb.db', '/menu//etc/passwd', '/menu/%2fetc%2fpasswd',
      '/menu/..%5cData%5cMaindb.db', '/Data/Maindb.db', '/../Data/Maindb.db', '/etc/passwd',
      `/menu/${encodeURIComponent(`${program.home}/Data/Maindb.db`)}`,
    ]) {
      const r = await rawGet(program.port, target, { Cookie: cookie });
      assert.notEqual(r.status, 200, target);
      assert.equal(r.body.includes(locked), false, target);
      assert.equal(r.body.includes(SQLITE_HEADER), false, target);
      assert.equal(r.body.toString().includes('root:'), false, target);
    }
    const ok = await rawGet(program.port, '/menu/css/app.css', { Cookie: cookie });
    assert.equal(ok.status, 200);
    assert.match(ok.headers, /Content-Security-Policy: default-src 'none'; script-src http:\/\/127\.0\.0\.1:\d+\/menu\/js\//);
  });

  test('files are sent uncompressed with a validator, and an unchanged one costs a 304', async () => {
    const plain = await rawGet(program.port, '/menu/js/host.js', { Cookie: cookie, 'Accept-Encoding': 'identity' });
    const r = await rawGet(program.port, '/menu/js/host.js', { Cookie: cookie, 'Accept-Encoding': 'br, gzip, deflate' });
    assert.equal(r.status, 200);
    assert.doesNotMatch(r.headers, /Content-Encoding/i);
    assert.deepEqual(r.body, plain.body);
    const tag = r.headers.match(/^ETag: (.+)$/im)[1];
    const again = await rawGet(program.port, '/menu/js/host.js', { Cookie: cookie, 'If-None-Match': tag });
    assert.equal(again.status, 304);
    assert.equal(again.body.length, 0);
    assert.equal((await rawGet(program.port, '/menu/js/host.js', { 'If-None-Match': tag })).status, 403);
  });
});

describe('strangers', () => {
  let program;
  let cookie;
  before(async () => {
    program = await startProgram();
    const first = await rawGet(program.port, `/?key=${program.key}`);
    cookie = first.headers.match(/Set-Cookie: ([^;]+)/i)[1];
  });
  after(async () => {
    await program.stop();
  });

  // Sends text on a fresh connection (then, with more, sends more on and on
  // up to a cap until the server stops taking it); resolves with the status
  // of the answer ('closed' when there was none).
  function send(text, more) {
    return new Promise((resolve) => {
      const sock = net.connect(program.port, '127.0.0.1');
      let answer = '';
      let sent = 0;
      const pump = () => {
        while (more && sent < (1 << 20) && !sock.destroyed) {
          sent += more.length;
          if (!sock.write(more)) return sock.once('drain', pump);
        }
      };
      sock.on('connect', () => { sock.write(text); pump(); });
      sock.on('data', (d) => { answer += d.toString('latin1'); });
      sock.on('error', () => {});
      sock.on('close', () => resolve(answer ? Number(answer.split(' ')[1]) : 'closed'));
    });
  }

  const residentKiB = async () =>
    Number((await readFile(`/proc/${program.proc.pid}/status`, 'utf8')).match(/VmRSS:\s+(\d+)/)[1]);

  test('a long address is answered 414 and a flood of header lines 431, without taking the memory', async () => {
    const host = `Host: 127.0.0.1:${program.port}\r\n`;
    assert.equal(await send(`GET /${'a'.repeat(20000)} HTTP/1.1\r\n${host}\r\n`), 414);
    let lines = '';
    for (let i = 0; i < 200; ++i) lines += `X-${i}: 1\r\n`;
    assert.equal(await send(`GET / HTTP/1.1\r\n${host}${lines}\r\n`), 431);

    // 130 connections stream header lines at once, as fast as they can; the
    // program's own requests are answered meanwhile.
    const before = await residentKiB();
    const line = `X-Flood: ${'f'.repeat(100)}\r\n`.repeat(500);
    const floods = Array.from({ length: 130 }, () => send(`GET / HTTP/1.1\r\n${host}`, line));
    for (let i = 0; i < 10; ++i) assert.equal((await rawGet(program.port, '/menu/css/app.css', { Cookie: cookie })).status, 200);
    for (const status of await Promise.all(floods)) assert.ok(status === 431 || status === 'closed', String(status));
    assert.ok((await residentKiB()) - before < 48 * 1024, 'the floods are not kept');
    assert.equal((await rawGet(program.port, '/menu/css/app.css', { Cookie: cookie })).status, 200);
  });

  test('another user of the machine is not answered, even with the secret', {
    skip: (process.getuid() !== 0 && 'needs root to act as another user')
      || (WINDOWS_BUILD && 'Wine names no owner of a connection, so the secret alone guards'),
  }, async () => {
    // A client as the given user: prints what came back ('closed' for nothing).
    const client = (uid) => new Promise((resolve) => {
      const script = `const s = require('net').connect(${program.port}, '127.0.0.1', () => s.write(` +
        `'GET / HTTP/1.1\\r\\nHost: 127.0.0.1:${program.port}\\r\\nCookie: ${cookie}\\r\\nConnection: close\\r\\n\\r\\n'));` +
        `let got = ''; s.on('data', (d) => { got += d; }); s.on('error', () => {});` +
        `s.on('close', () => console.log(got ? got.split(' ')[1] : 'closed'));`;
      const p = spawn(process.execPath, ['-e', script], { uid, gid: uid, cwd: '/' });
      let out = '';
      p.stdout.on('data', (d) => { out += d; });
      p.on('exit', () => resolve(out.trim()));
    });
    assert.equal(await client(65534), 'closed');
    assert.equal(await client(0), '200');
  });
});

describe('stop signals', {
  skip: WINDOWS_BUILD && 'signals stop the Linux program; the Windows one ends on its console\'s events',
}, () => {
  for (const signal of ['SIGTERM', 'SIGINT']) {
    test(`${signal} stops the program cleanly and locks the bank again`, async () => {
      const program = await startProgram();
      assert.deepEqual(await dbHeader(program.home), SQLITE_HEADER);
      program.proc.kill(signal);
      assert.equal(await program.exited, 0);
      assert.notDeepEqual(await dbHeader(program.home), SQLITE_HEADER);
    });
  }

  // A stop must end the program whatever its connections are doing: right
  // after the start, with a client half-way through its request, with
  // connections idle or dribbling, and while an operation's answer is on
  // its way. (A hang here fails the test by its time-out.)
  test('a stop never hangs, whenever it comes', async () => {
    const home = await copyHome();
    const kinds = ['at once', 'half a request', 'dribbling', 'idle', 'operation'];
    for (let round = 0; round < 15; ++round) {
      const kind = kinds[round % kinds.length];
      const program = await startProgram({ home });
      const socks = [];
      const open = (text) => new Promise((resolve) => {
        const s = net.connect(program.port, '127.0.0.1', () => { if (text) s.write(text); resolve(); });
        s.on('error', () => {});
        socks.push(s);
      });
      if (kind === 'half a request') await open('GET /menu/css/app.css HTTP/1.1\r\nHost: x\r\n');
      if (kind === 'dribbling') for (let i = 0; i < 20; ++i) await open('GET / HTTP/1.1\r\n');
      if (kind === 'idle') for (let i = 0; i < 20; ++i) await open('');
      if (kind === 'operation') {
        const first = await rawGet(program.port, `/?key=${program.key}`);
        const cookie = first.headers.match(/Set-Cookie: ([^;]+)/i)[1];
        await open(`POST /api/main.open HTTP/1.1\r\nHost: 127.0.0.1:${program.port}\r\nCookie: ${cookie}\r\n` +
          'Content-Type: application/json\r\nContent-Length: 2\r\n\r\n{}');
      }
      program.proc.kill('SIGTERM');
      assert.equal(await program.exited, 0, `${kind} (round ${round})`);
      assert.notDeepEqual(await dbHeader(home), SQLITE_HEADER, kind);
      for (const s of socks) s.destroy();
    }
    await rm(home, { recursive: true, force: true });
  });

  test('a second instance leaves the header to the first', async () => {
    const first = await startProgram();
    const second = await startProgram({ home: first.home });
    second.proc.kill('SIGTERM');
    assert.equal(await second.exited, 0);
    assert.deepEqual(await dbHeader(first.home), SQLITE_HEADER);
    first.proc.kill('SIGTERM');
    assert.equal(await first.exited, 0);
    assert.notDeepEqual(await dbHeader(first.home), SQLITE_HEADER);
  });
});
