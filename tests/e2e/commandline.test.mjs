// The command line: `lorvane page` prints a built page whichever side of the
// word page --home stands, and a line the program does not understand ends
// it with status 2 and the reason, before anything is started.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { rm } from 'node:fs/promises';
import { after, before, describe, test } from 'node:test';
import { LORVANE_BIN, copyHome } from './harness.mjs';

// { code, out, err } of one run; never rejects.
const run = (args) => new Promise((resolve) => {
  execFile(LORVANE_BIN, args, { maxBuffer: 64 << 20, env: { ...process.env, DISPLAY: '', WAYLAND_DISPLAY: '' } },
    (err, out, errOut) => resolve({ code: err ? err.code : 0, out, err: errOut }));
});

describe('the command line', () => {
  let home;
  before(async () => { home = await copyHome(); });
  after(() => rm(home, { recursive: true, force: true }));

  test('page --chapter prints the chapter page with --home before or after the word page', async () => {
    for (const args of [['--home', home, 'page', '--chapter', '1'], ['page', '--home', home, '--chapter', '1']]) {
      const r = await run(args);
      assert.equal(r.code, 0, `${args.join(' ')}: ${r.err}`);
      assert.match(r.out, /^<!DOCTYPE html>/, args.join(' '));
      assert.match(r.out, /<title>[^<]+<\/title>/);
    }
  });

  test('a line that is not understood ends with status 2 and says why', async () => {
    const cases = [
      [['--home', home, 'page', '--chapter', '1', '--bogus', '2'], /unknown argument --bogus/],
      [['--home', home, 'page'], /nothing to print/],
      [['--home', home, 'page', '--exam', 'x'], /STYLEID:COUNT/],
      [['--port'], /--port/],
      [['--port', '70000'], /65535/],
      [['--no-such-option'], /--no-such-option/],
    ];
    for (const [args, why] of cases) {
      const r = await run(args);
      assert.equal(r.code, 2, args.join(' '));
      assert.match(r.err + r.out, why, args.join(' '));
    }
  });
});
