// The browser build's test: the real game in Debian's headless chromium, driven through
// playwright-core, served on 127.0.0.1 only.
//   node web_test.js BUILD_WEB_DIR DESKTOP_BUILD_DIR
// The desktop build supplies the reference picture of the level and, through its autoplay, a
// winning game of level 1 for a fixed seed; the browser game with that seed must match both.
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { chromium } = require('playwright-core');
const { serve } = require('./serve');

const SEED = 7;
const webDir = path.resolve(process.argv[2] || 'build-web');
const desktopDir = path.resolve(process.argv[3] || 'build');
const browserPath = process.env.TILEFALL_CHROMIUM || '/usr/bin/chromium';
const outDir = fs.mkdtempSync(path.join(os.tmpdir(), 'tilefall-web-test-'));

let passed = 0, failed = 0;
function check(ok, what, detail) {
  if (ok) { passed++; console.log(`  ok    ${what}${detail ? ' (' + detail + ')' : ''}`); }
  else { failed++; console.log(`  FAIL  ${what}${detail ? ': ' + detail : ''}`); }
  return ok;
}

// ---- what the desktop build says

function desktop(args) {
  const dataDir = fs.mkdtempSync(path.join(outDir, 'data-'));
  return execFileSync(path.join(desktopDir, 'tilefall'), ['--headless', '--data-dir', dataDir, ...args],
    { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'], timeout: 120000 });
}

function winningMoves() {
  const file = path.join(outDir, 'moves.txt');
  const out = desktop(['--autoplay', '--level', '1', '--seed', String(SEED), '--record', file]);
  const result = JSON.parse(out.split('\n').find((l) => l.startsWith('{')));
  if (!result.won) throw new Error(`the desktop autoplay did not win level 1 with seed ${SEED}: ${out}`);
  return fs.readFileSync(file, 'utf8').split('\n').filter((l) => l.trim() && !l.startsWith('#')).map((l) => {
    const w = l.trim().split(/\s+/);
    return w[0] === 'drop' ? { kind: 'drop', col: +w[1] } : { kind: 'tap', row: +w[1], col: +w[2] };
  });
}

// ---- the page

async function openGame(context, query, bytesPerSecond) {
  const page = await context.newPage();
  if (bytesPerSecond) {
    // A line of that speed instead of the loopback's, so the download takes a moment to watch.
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions',
      { offline: false, latency: 20, downloadThroughput: bytesPerSecond, uploadThroughput: bytesPerSecond });
  }
  // The loading bar's widths as the page sets them, and whether it still shows once the game runs.
  await page.addInitScript(() => {
    window.tilefallBar = [];
    document.addEventListener('DOMContentLoaded', () => {
      const fill = document.getElementById('fill');
      new MutationObserver(() => window.tilefallBar.push(parseFloat(fill.style.width) || 0))
        .observe(fill, { attributes: true, attributeFilter: ['style'] });
    });
  });
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') page.errors.push('console: ' + m.text()); });
  await page.goto(`${context.baseUrl}/${query || ''}`);
  return page;
}

const state = (page) => page.evaluate(() => (window.Module && Module.tilefallState ? Module.tilefallState() : null));

const playable = (s) => s.board && s.board.hanging && s.board.inputAllowed && !s.board.gameOver && !s.dialog;

// Takes the player's way into the level until `until(state)` holds: the home screen's play, the
// theme choice a new player meets first, the level's ready dialog, each pressed with the given
// pointer (mouse or finger) where the game says the button is, as a person does.
async function playOn(page, pointer, until, timeoutMs = 60000) {
  const end = Date.now() + timeoutMs;
  const next = (s) => (!s ? null : s.dialog ? (s.dialog.button ? { what: s.dialog.name, at: s.dialog.button } : null)
    : s.home && s.home.play ? { what: 'home', at: s.home.play } : null);
  let s = null, pressed = '', pressedAt = 0;
  while (Date.now() < end) {
    s = await state(page).catch(() => null);
    if (s && until(s)) return s;
    let t = next(s);
    // Once per screen, again only if it is still there 3 s later (a press in its entry animation).
    if (t && (t.what !== pressed || Date.now() - pressedAt > 3000)) {
      await page.waitForTimeout(600);
      s = await state(page).catch(() => null);
      t = next(s);
      if (t) {
        const p = await pagePoint(page, s, t.at);
        await pointer.down(p);
        await page.waitForTimeout(50);
        await pointer.up(p);
        pressed = t.what;
        pressedAt = Date.now();
      }
    }
    await page.waitForTimeout(100);
  }
  throw new Error('the level did not become playable; last state: ' + JSON.stringify(s));
}

const waitForLevel = (page, pointer) => playOn(page, pointer, playable);

async function waitFor(page, what, cond, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  let s = null;
  while (Date.now() < end) {
    s = await state(page).catch(() => null);
    if (s && cond(s)) return s;
    await page.waitForTimeout(50);
  }
  throw new Error(`${what} did not happen; last state: ${JSON.stringify(s)}`);
}

// A game point (the pointer's pixels) as a point of the page.
async function pagePoint(page, s, p) {
  const r = await page.locator('#canvas').boundingBox();
  return { x: r.x + (p.x / s.screen.width) * r.width, y: r.y + (p.y / s.screen.height) * r.height };
}

function cellPoint(b, row, col) {
  return { x: b.cell00.x + col * b.colStep.x + row * b.rowStep.x, y: b.cell00.y + col * b.colStep.y + row * b.rowStep.y };
}

// The player's drag of the hanging tile over a column, with the mouse or a finger.
async function dropWith(page, pointer, col) {
  const s = await waitForLevel(page, pointer);
  const from = await pagePoint(page, s, s.board.hanging);
  const to = await pagePoint(page, s, s.board.columns[col]);
  await pointer.down(from);
  for (let i = 1; i <= 6; i++) {
    await pointer.move({ x: from.x + ((to.x - from.x) * i) / 6, y: from.y + ((to.y - from.y) * i) / 6 });
    await page.waitForTimeout(30);
  }
  await pointer.up(to);
  return waitFor(page, `the drop over column ${col}`, (n) => n.board && n.board.steps > s.board.steps || n.board && n.board.gameOver);
}

function mouse(page) {
  return {
    down: async (p) => { await page.mouse.move(p.x, p.y); await page.mouse.down(); },
    move: (p) => page.mouse.move(p.x, p.y),
    up: async (p) => { await page.mouse.move(p.x, p.y); await page.mouse.up(); },
  };
}

// Touch events as a phone's browser sends them (playwright only taps).
async function finger(page) {
  const cdp = await page.context().newCDPSession(page);
  const send = (type, p) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: p ? [{ x: p.x, y: p.y }] : [] });
  return { down: (p) => send('touchStart', p), move: (p) => send('touchMove', p), up: () => send('touchEnd') };
}

async function tapWith(page, pointer, row, col) {
  const s = await state(page);
  const p = await pagePoint(page, s, cellPoint(s.board, row, col));
  await pointer.down(p);
  await page.waitForTimeout(50);
  await pointer.up(p);
  await page.waitForTimeout(300);
}

// Mean difference (0..255) of two PNGs scaled to a coarse grid, so small shifts and
// antialiasing do not count but a missing board or a wrong screen does. Also the spread of
// the first, so a blank picture cannot pass.
async function comparePictures(page, pngA, pngB) {
  return page.evaluate(async ([a, b]) => {
    const load = (data) => new Promise((ok, bad) => {
      const img = new Image();
      img.onload = () => ok(img);
      img.onerror = () => bad(new Error('unreadable picture'));
      img.src = 'data:image/png;base64,' + data;
    });
    const W = 54, H = 96;
    const pixels = (img) => {
      const c = document.createElement('canvas');
      c.width = W; c.height = H;
      const g = c.getContext('2d');
      g.imageSmoothingQuality = 'high';
      g.drawImage(img, 0, 0, W, H);
      return g.getImageData(0, 0, W, H).data;
    };
    const pa = pixels(await load(a)), pb = pixels(await load(b));
    let diff = 0, sum = 0, sq = 0, n = 0;
    for (let i = 0; i < pa.length; i += 4) {
      for (let k = 0; k < 3; k++) {
        diff += Math.abs(pa[i + k] - pb[i + k]);
        sum += pa[i + k]; sq += pa[i + k] * pa[i + k]; n++;
      }
    }
    const mean = sum / n;
    return { diff: diff / n, spread: Math.sqrt(sq / n - mean * mean) };
  }, [pngA.toString('base64'), pngB.toString('base64')]);
}

async function main() {
  if (!fs.existsSync(path.join(webDir, 'tilefall.wasm'))) throw new Error(`no web build in ${webDir}`);
  const moves = winningMoves();
  if (moves[0].kind !== 'drop') throw new Error('the winning game does not start with a drop');
  // The desktop's picture of the same level with the same seed, once it has settled.
  const nativePng = path.join(outDir, 'native.png');
  desktop(['--level', '1', '--seed', String(SEED), '--frames', '180', '--screenshot', nativePng]);

  const server = await serve(webDir, 0);
  const baseUrl = `http://127.0.0.1:${server.address().port}`;
  const browser = await chromium.launch({
    executablePath: browserPath,
    // Root in CI has no sandbox; WebGL is drawn in software.
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
      '--autoplay-policy=no-user-gesture-required'],
  });
  try {
    const started = Date.now();
    console.log('desktop browser (mouse):');
    const desk = await browser.newContext({ viewport: { width: 540, height: 960 } });
    desk.baseUrl = baseUrl;
    // Straight into level 1, as the desktop's reference picture and winning game were made.
    let page = await openGame(desk, `?args=--seed%20${SEED}%20--level%201`, 20e6);
    let s = await waitFor(page, 'the level\'s ready dialog', (n) => n.dialog && n.dialog.name === 'ReadyDialog', 60000);
    console.log(`  (ready dialog ${Date.now() - started} ms after the page opened)`);
    check(s.level === 1 && s.totalScore === 0, 'a new player\'s level 1 opens with its ready dialog',
      s.level === 1 && s.totalScore === 0 ? undefined : JSON.stringify(s));
    const bar = await page.evaluate(() => ({ widths: window.tilefallBar,
      hidden: getComputedStyle(document.getElementById('loading')).display === 'none' }));
    const rising = bar.widths.every((w, i) => i === 0 || w >= bar.widths[i - 1]);
    const barOk = bar.widths.some((w) => w > 0 && w < 100) && bar.widths[bar.widths.length - 1] >= 99.9 && rising && bar.hidden;
    check(barOk, 'the loading bar fills as the program and assets arrive, then goes', barOk ? `${bar.widths.length} steps`
      : `widths ${bar.widths.join(' ')}${bar.hidden ? '' : ', still shown when the game runs'}`);
    // The level under its ready dialog, once the entry animations end, as after the desktop's 180 frames.
    await page.waitForTimeout(2000);
    const shot = await page.locator('#canvas').screenshot({ path: path.join(outDir, 'browser.png') });
    const cmp = await comparePictures(page, shot, fs.readFileSync(nativePng));
    check(cmp.spread > 20, 'the level is drawn (not a blank canvas)', `spread ${cmp.spread.toFixed(1)}`);
    check(cmp.diff < 4, 'the picture matches the desktop build\'s', `mean difference ${cmp.diff.toFixed(1)} of 255 (pictures in ${outDir})`);

    s = await waitForLevel(page, mouse(page));
    // Level 1's tutorial may already have played its guided drops: count from here.
    const before = s.board.stepsLeft, stepsBefore = s.board.steps;
    s = await dropWith(page, mouse(page), moves[0].col);
    check(s.board.steps === stepsBefore + 1 && s.board.stepsLeft === before - 1,
      'a mouse drag drops the tile and the steps go down', `steps left ${before} -> ${s.board.stepsLeft}`);

    for (const m of moves.slice(1)) {
      if (m.kind === 'drop') await dropWith(page, mouse(page), m.col);
      else await tapWith(page, mouse(page), m.row, m.col);
    }
    s = await waitFor(page, 'the win', (n) => n.dialog && n.dialog.name === 'LevelClearDialog', 30000);
    const won = { level: s.level, totalScore: s.totalScore };
    check(s.level === 1 && s.totalScore > 0, 'winning level 1 opens its clear dialog and scores', JSON.stringify(won));
    // The clear dialog records the level a frame after it shows, and earlier saves may already
    // have been handed over: wait for the record in the game's files, then for a hand-over
    // that started after it.
    await page.waitForFunction(() => {
      try { return JSON.parse(new TextDecoder().decode(FS.readFile('/data/gamesave.dat'))).highestLevelIndex >= 2; }
      catch (e) { return false; }
    }, null, { timeout: 10000 });
    // The only online call, the score post, answers at once that there is no game server here.
    const log = await page.evaluate(() => new TextDecoder().decode(FS.readFile('/tmp/tilefall.log')));
    check(/Post score failed/.test(log) && !/Post score success/.test(log),
      'the score post answers "not available" (no game server client in this build)');
    const stored = await page.evaluate(() => FS.readdir('/data'));
    check(!stored.some((f) => f.startsWith('tilefall.log')),
      'the log is kept out of the browser\'s stored data', stored.join(' '));
    const handed = await page.evaluate(() => { Module.tilefallSaveData(); return Module.tilefallSaves; });
    await page.waitForFunction((n) => Module.tilefallSaves > n && !Module.tilefallSaving(), handed, { timeout: 10000 });

    // The progress is in the browser's storage: the page opened again as a player opens it
    // leads home, which offers the next level, with the score kept.
    await page.goto(`${baseUrl}/?args=--seed%20${SEED}`);
    s = await waitFor(page, 'the home screen after the reload', (n) => n.home && n.home.play, 60000);
    check(s.home.nextLevel === 2 && s.totalScore === won.totalScore, 'after a reload home offers level 2 and the saved score',
      JSON.stringify({ before: won, after: { nextLevel: s.home.nextLevel, totalScore: s.totalScore } }));
    s = await waitForLevel(page, mouse(page));
    check(s.level === 2, 'its play button (and the first theme choice) open level 2', `level ${s.level}`);
    await page.screenshot({ path: path.join(outDir, 'after-reload.png') });
    // A landscape window: the game stays a portrait 9:16 at full height, centred.
    await page.setViewportSize({ width: 1280, height: 720 });
    await page.waitForTimeout(300);
    const wide = await page.locator('#canvas').boundingBox();
    check(Math.abs(wide.width / wide.height - 9 / 16) < 0.01 && Math.abs(wide.height - 720) < 1 &&
      Math.abs(wide.x + wide.width / 2 - 640) < 1, 'in a landscape window the game keeps its portrait shape, centred',
      `${wide.width}x${wide.height} at x ${wide.x}`);
    await page.screenshot({ path: path.join(outDir, 'landscape.png') });
    check(page.errors.length === 0, 'no page errors on the desktop', page.errors.join(' | ') || undefined);
    await desk.close();

    console.log('phone browser (touch):');
    const phone = await browser.newContext({
      viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
      userAgent: 'Mozilla/5.0 (Linux; Android 14; Phone) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0 Mobile Safari/537.36',
    });
    phone.baseUrl = baseUrl;
    page = await openGame(phone, `?args=--seed%20${SEED}`);
    const touch = await finger(page);
    s = await waitFor(page, 'the home screen', (n) => n.home && n.home.play, 60000);
    check(s.home.nextLevel === 1, 'a new player starts at home with level 1 next', `next ${s.home.nextLevel}`);
    s = await waitForLevel(page, touch);
    check(s.level === 1, 'fingers on home, the theme choice and the ready dialog open level 1', `level ${s.level}`);
    const box = await page.locator('#canvas').boundingBox();
    check(Math.abs(box.width / box.height - 9 / 16) < 0.01 && box.width <= 390 + 0.5,
      'the game keeps its portrait shape on the phone', `${box.width}x${box.height}`);
    const left = s.board.stepsLeft;
    s = await dropWith(page, touch, moves[0].col);
    check(s.board.stepsLeft === left - 1, 'a finger drag drops the tile and the steps go down', `steps left ${left} -> ${s.board.stepsLeft}`);
    await page.screenshot({ path: path.join(outDir, 'phone.png') });
    check(page.errors.length === 0, 'no page errors on the phone', page.errors.join(' | ') || undefined);
    await phone.close();
  } finally {
    await browser.close();
    server.close();
  }
}

main().then(() => {
  console.log(`web: ${passed} passed, ${failed} failed`);
  // TILEFALL_WEB_KEEP=1 keeps the pictures of a passing run to look at.
  if (failed === 0 && !process.env.TILEFALL_WEB_KEEP) fs.rmSync(outDir, { recursive: true, force: true });
  else console.log(`web: pictures in ${outDir}`);
  process.exit(failed ? 1 : 0);
}, (e) => {
  console.log(`  FAIL  ${e.message}`);
  console.log(`web: ${passed} passed, ${failed + 1} failed (pictures and logs in ${outDir})`);
  process.exit(1);
});
