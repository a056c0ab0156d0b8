// The web player of `ryx-tour export --html`, in Debian's Chromium driven headless by
// playwright-core (the system browser; none is downloaded): the engine tour's page
// loads without a console error, plays, pauses, scrubs, jumps, answers its keys, and
// its pictures match ryx-tour's own renderer at the same tour times.
//
// Environment: RYX_TOUR (the program), RYX_WEB_DIR (web/, its node_modules installed),
// RYX_WORK (a folder to write in). Skipped, with a message, without Chromium on PATH
// or without the package of test models.
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, statSync } from 'node:fs';
import { createRequire } from 'node:module';
import { delimiter, join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';

const engine = '/usr/share/assimp/models/glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb';
const tool = process.env.RYX_TOUR;
const webDir = process.env.RYX_WEB_DIR;
const work = process.env.RYX_WORK ?? '/tmp/ryx-web-test';
const size = { width: 320, height: 240 };
// Tour seconds of the compared pictures: ryx-tour's --fps 1 frames 5, 20 and 47 (its
// first frame at or after each second), in the first element's move, the second's
// orbit and the fifth's orbit.
const compared = [5, 20, 47];
const tick = 0.034;

function onPath(name) {
  for (const dir of (process.env.PATH ?? '').split(delimiter)) {
    const file = join(dir, name);
    if (dir && existsSync(file)) return file;
  }
  return null;
}

const chromiumPath = onPath('chromium');
const why = !chromiumPath
  ? 'no chromium on PATH (Debian package chromium)'
  : !existsSync(engine)
    ? 'no package of test models (assimp-testmodels)'
    : !tool || !webDir
      ? 'RYX_TOUR and RYX_WEB_DIR are not set'
      : null;
if (why) console.log(`# skipped: ${why}`);

// Mean SSIM of two same-sized images' luma, 8x8 windows in steps of 4 (as in the
// original paper's practice), computed in the page from two PNG data URLs.
async function ssimInPage(page, a, b) {
  return page.evaluate(
    async ([urlA, urlB]) => {
      const load = (url) =>
        new Promise((resolve, reject) => {
          const img = new Image();
          img.onload = () => resolve(img);
          img.onerror = () => reject(new Error('image did not load'));
          img.src = url;
        });
      const luma = (img) => {
        const c = document.createElement('canvas');
        c.width = img.width;
        c.height = img.height;
        const g = c.getContext('2d');
        g.drawImage(img, 0, 0);
        const d = g.getImageData(0, 0, c.width, c.height).data;
        const y = new Float64Array(c.width * c.height);
        for (let i = 0; i < y.length; ++i)
          y[i] = 0.299 * d[4 * i] + 0.587 * d[4 * i + 1] + 0.114 * d[4 * i + 2];
        return { y, w: c.width, h: c.height };
      };
      const [ia, ib] = await Promise.all([load(urlA), load(urlB)]);
      const A = luma(ia);
      const B = luma(ib);
      if (A.w !== B.w || A.h !== B.h) throw new Error(`sizes ${A.w}x${A.h} and ${B.w}x${B.h}`);
      const c1 = (0.01 * 255) ** 2;
      const c2 = (0.03 * 255) ** 2;
      const win = 8;
      let sum = 0;
      let n = 0;
      for (let y0 = 0; y0 + win <= A.h; y0 += 4) {
        for (let x0 = 0; x0 + win <= A.w; x0 += 4) {
          let ma = 0;
          let mb = 0;
          for (let y = y0; y < y0 + win; ++y)
            for (let x = x0; x < x0 + win; ++x) {
              ma += A.y[y * A.w + x];
              mb += B.y[y * A.w + x];
            }
          ma /= win * win;
          mb /= win * win;
          let va = 0;
          let vb = 0;
          let cov = 0;
          for (let y = y0; y < y0 + win; ++y)
            for (let x = x0; x < x0 + win; ++x) {
              const da = A.y[y * A.w + x] - ma;
              const db = B.y[y * A.w + x] - mb;
              va += da * da;
              vb += db * db;
              cov += da * db;
            }
          const k = win * win - 1;
          va /= k;
          vb /= k;
          cov /= k;
          sum += ((2 * ma * mb + c1) * (2 * cov + c2)) / ((ma * ma + mb * mb + c1) * (va + vb + c2));
          n += 1;
        }
      }
      return sum / n;
    },
    [a, b],
  );
}

describe('the engine tour in Chromium', { skip: why ?? false }, () => {
  let browser;
  let page;
  let html;
  const errors = [];
  const fetched = [];  // every request but the page itself and its inline data

  before(async () => {
    mkdirSync(work, { recursive: true });
    html = join(work, 'engine.html');
    execFileSync(tool, ['export', engine, '--highlight', '--html', html], { stdio: 'inherit' });
    // The run ends before the tour does (exit 1: not every element toured); its
    // frames are what counts.
    spawnSync(
      tool,
      ['play', engine, '--highlight', '--until', String(compared.at(-1) + 1), '--png',
       join(work, 'frames'), '--size', `${size.width}x${size.height}`, '--fps', '1'],
      { stdio: ['ignore', 'ignore', 'inherit'] },
    );
    const require = createRequire(join(webDir, 'package.json'));
    const { chromium } = require('playwright-core');
    // Chromium refuses its sandbox as root: only then does it go without.
    const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'];
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args });
    page = await browser.newPage({ viewport: { width: 1000, height: 700 } });
    page.on('console', (m) => {
      if (m.type() === 'error') errors.push(m.text());
    });
    page.on('pageerror', (e) => errors.push(String(e)));
    page.on('request', (r) => {
      if (r.url() !== `file://${html}` && !/^(data|blob):/.test(r.url())) fetched.push(r.url());
    });
    await page.goto(`file://${html}`);
    await page.waitForSelector('body.ready', { timeout: 60000 });
  });

  after(async () => {
    await browser?.close();
  });

  const state = () => page.evaluate(() => window.ryxTour.state());

  test('loads with no console error, lists the 13 elements, and tells its size', async () => {
    assert.equal(await page.locator('#elements li').count(), 13);
    assert.equal((await state()).elements, 13);
    assert.match(await page.locator('#made').textContent(), /^made with ryx-tour$/);
    assert.equal(await page.locator('#made a').count(), 0);
    assert.match(await page.locator('#title').textContent(), /2CylinderEngine/);
    console.log(`# page size: ${statSync(html).size} bytes`);
    assert.deepEqual(errors, []);
    assert.deepEqual(fetched, [], 'the page fetches nothing');
  });

  test('plays, then pauses where it is', async () => {
    await page.click('#play');
    await page.waitForFunction(() => window.ryxTour.state().time > 0.3);
    assert.equal((await state()).playing, true);
    await page.click('#play');
    const paused = await state();
    assert.equal(paused.playing, false);
    await page.waitForTimeout(300);
    assert.equal((await state()).time, paused.time);
  });

  test('orbits with the mouse while paused; play goes back to the tour camera', async () => {
    assert.equal((await state()).playing, false);
    const box = await page.locator('#view').boundingBox();
    const x = box.x + box.width / 2;
    const y = box.y + box.height / 2;
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(x + 120, y + 30, { steps: 5 });
    await page.mouse.up();
    await page.mouse.wheel(0, -200);
    assert.equal((await state()).orbited, true);
    await page.click('#play');
    assert.equal((await state()).orbited, false);
    await page.click('#play');
  });

  test('scrubs to a time', async () => {
    await page.locator('#scrub').fill('30');
    const s = await state();
    assert.ok(Math.abs(s.time - 30) < 1e-6, `time ${s.time}`);
    assert.equal(s.element, 3);  // 27.3 to 36.4 s: the fourth element
  });

  test('jumps to element 5 from the list, and steps with the keys', async () => {
    await page.locator('#elements li button').nth(4).click();
    let s = await state();
    assert.equal(s.element, 4);
    assert.match(s.caption, /5 of 13/);
    assert.equal(await page.locator('#elements li.current').count(), 1);
    await page.keyboard.press('ArrowRight');
    assert.equal((await state()).element, 5);
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowLeft');
    assert.equal((await state()).element, 3);
    await page.keyboard.press('7');
    assert.equal((await state()).element, 6);
    await page.keyboard.press('Home');
    s = await state();
    assert.equal(s.time, 0);
    await page.keyboard.press(' ');
    assert.equal((await state()).playing, true);
    await page.keyboard.press(' ');
    assert.equal((await state()).playing, false);
    assert.deepEqual(errors, []);
  });

  test('pictures match ryx-tour\'s renderer at three tour times (SSIM >= 0.9)', async () => {
    const figures = [];
    for (const second of compared) {
      // ryx-tour's frame: the first tour frame (every tick) at or after that second.
      const t = Math.ceil((second * 1000) / (tick * 1000) - 1e-9) * tick;
      const mine = await page.evaluate(
        ([time, w, h]) => window.ryxTour.snapshot(time, w, h),
        [t, size.width, size.height],
      );
      const ref = `data:image/png;base64,${readFileSync(
        join(work, 'frames', `frame-${String(second).padStart(5, '0')}.png`),
      ).toString('base64')}`;
      const ssim = await ssimInPage(page, mine, ref);
      figures.push(`${t.toFixed(3)} s: ${ssim.toFixed(4)}`);
      assert.ok(ssim >= 0.9, `SSIM ${ssim} at ${t} s`);
    }
    console.log(`# SSIM against ryx-tour's renderer at 320x240: ${figures.join(', ')}`);
    assert.deepEqual(errors, []);
  });
});
