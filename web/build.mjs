// Bundles the player (src/main.js with three.js) with esbuild, minified, and writes the
// page template that ryx-tour embeds: src/page.html with the style and the script
// inline, "@RYX_TOUR_TITLE@" and "@RYX_TOUR_DATA@" left for the export to fill.
// Usage: node build.mjs OUT.html
import { readFileSync, writeFileSync, mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'esbuild';

const here = dirname(fileURLToPath(import.meta.url));
const out = process.argv[2];
if (!out) {
  console.error('usage: node build.mjs OUT.html');
  process.exit(2);
}

const bundle = await build({
  entryPoints: [join(here, 'src/main.js')],
  bundle: true,
  minify: true,
  format: 'iife',
  target: 'es2020',
  platform: 'browser',
  write: false,
  legalComments: 'inline',
  logLevel: 'warning',
});
const script = bundle.outputFiles[0].text;
const style = readFileSync(join(here, 'src/player.css'), 'utf8');
const page = readFileSync(join(here, 'src/page.html'), 'utf8');

// The page's marks must stay where the export looks for them: neither the script nor
// the style may hold one, nor close its element.
for (const [name, text] of [['script', script], ['style', style]]) {
  for (const mark of ['@RYX_TOUR_TITLE@', '@RYX_TOUR_DATA@', '</script', '</style']) {
    if (text.toLowerCase().includes(mark.toLowerCase())) {
      console.error(`build.mjs: the ${name} holds "${mark}"`);
      process.exit(1);
    }
  }
}
const count = (text, mark) => text.split(mark).length - 1;
if (count(page, '@RYX_TOUR_DATA@') !== 1 || count(page, '@RYX_TOUR_TITLE@') < 1) {
  console.error('build.mjs: src/page.html must hold @RYX_TOUR_DATA@ once and @RYX_TOUR_TITLE@');
  process.exit(1);
}
// Function replacements: a "$" in the code stays as it is.
const filled = page
  .replace('/*@RYX_PLAYER_STYLE@*/', () => style)
  .replace('/*@RYX_PLAYER_SCRIPT@*/', () => script);
mkdirSync(dirname(out), { recursive: true });
writeFileSync(out, filled);
console.log(`build.mjs: ${out} (${filled.length} bytes)`);
