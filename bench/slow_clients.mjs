// How much slow, flooding or silent local clients delay the program's own
// requests.
// Starts the real program (LORVANE_BIN on a copy of LORVANE_HOME), measures
// the latency of its own style-sheet request on a fresh connection, then
// again while each kind of misbehaving client holds connections open, and
// prints the figures. Not part of `make test`: it takes about a minute.
//
//   LORVANE_BIN=build/lorvane LORVANE_HOME=build/home node bench/slow_clients.mjs [connections]
import net from 'node:net';
import { rm } from 'node:fs/promises';
import { rawGet, startProgram } from '../tests/e2e/harness.mjs';

const COUNT = Number(process.argv[2] || 200);
const SAMPLES = Number(process.env.SAMPLES || 20);
const GIVE_UP_MS = 15000; // a request still unanswered then counts as failed
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The ways a client can hold a connection without finishing a request.
const ATTACKS = {
  // one header line every 3 s, never the blank line that ends the header
  dribble: (sock, port) => {
    sock.write(`GET /menu/css/app.css HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n`);
    let n = 0;
    const t = setInterval(() => sock.write(`X-Slow-${n++}: ${'a'.repeat(10)}\r\n`), 3000);
    sock.on('close', () => clearInterval(t));
  },
  // half a request line, then silence
  half: (sock) => sock.write('GET /menu/css/app.c'),
  // connected, nothing sent
  idle: () => {},
  // header lines as fast as the connection takes them, never the blank line
  flood: (sock, port) => {
    sock.write(`GET /menu/css/app.css HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n`);
    const lines = `X-Flood: ${'f'.repeat(100)}\r\n`.repeat(100);
    const pump = () => { while (!sock.destroyed && sock.write(lines)); };
    sock.on('drain', pump);
    pump();
  },
  // a whole header announcing a body that trickles in a byte every 2 s
  'slow-body': (sock, port) => {
    sock.write(`POST /api/main.navigate HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n` +
      'Content-Type: application/json\r\nContent-Length: 100000\r\n\r\n');
    const t = setInterval(() => sock.write('{'), 2000);
    sock.on('close', () => clearInterval(t));
  },
};

function stats(ms) {
  const s = [...ms].sort((a, b) => a - b);
  const pick = (q) => s[Math.min(s.length - 1, Math.floor(q * s.length))];
  return { median: pick(0.5).toFixed(1), p90: pick(0.9).toFixed(1), max: s[s.length - 1].toFixed(1) };
}

async function ownRequests(port, cookie) {
  const ms = [];
  let failed = 0;
  for (let i = 0; i < SAMPLES; ++i) {
    const t0 = performance.now();
    const r = await Promise.race([rawGet(port, '/menu/css/app.css', { Cookie: cookie }).catch(() => null),
      sleep(GIVE_UP_MS).then(() => null)]);
    const dt = performance.now() - t0;
    if (!r || r.status !== 200) failed++;
    ms.push(dt);
    await sleep(250);
  }
  return { ...stats(ms), failed };
}

// Opens n connections that misbehave as `kind`; resolves when all are open.
async function openAttack(port, kind, n) {
  const socks = [];
  let closedByServer = 0;
  await Promise.all(Array.from({ length: n }, () => new Promise((resolve) => {
    const sock = net.connect(port, '127.0.0.1');
    sock.on('error', () => {});
    sock.on('close', () => { closedByServer++; });
    sock.on('connect', () => { ATTACKS[kind](sock, port); resolve(); });
    sock.on('close', resolve);
    socks.push(sock);
  })));
  return { socks, closed: () => closedByServer };
}

const program = await startProgram();
const first = await rawGet(program.port, `/?key=${program.key}`);
const cookie = first.headers.match(/Set-Cookie: ([^;]+)/i)[1];
console.log(`own request: GET /menu/css/app.css on a new connection, ${SAMPLES} samples, ms`);
console.log(`no other clients: ${JSON.stringify(await ownRequests(program.port, cookie))}`);
for (const kind of Object.keys(ATTACKS)) {
  const attack = await openAttack(program.port, kind, COUNT);
  await sleep(1000);
  const figures = await ownRequests(program.port, cookie);
  console.log(`${COUNT} ${kind} connections: ${JSON.stringify(figures)}, ` +
    `closed by the server meanwhile: ${attack.closed()}`);
  for (const s of attack.socks) s.destroy();
  await sleep(500);
}
const attack = await openAttack(program.port, 'dribble', COUNT);
await sleep(500);
const t0 = performance.now();
program.proc.kill('SIGTERM');
const code = await Promise.race([program.exited, sleep(30000).then(() => 'still running after 30 s')]);
console.log(`stop with ${COUNT} dribbling connections open: exit ${code} after ${(performance.now() - t0).toFixed(0)} ms`);
program.proc.kill('SIGKILL');
for (const s of attack.socks) s.destroy();
await rm(program.home, { recursive: true, force: true });
