// Khronos' glTF-Validator (npm gltf-validator, from web/node_modules) over the files
// `ryx-tour export` writes: models and scenarios, both tours, with and without
// highlight, .glb and .gltf. Any error or warning fails; infos and hints are counted.
// Usage: node validate.mjs RYX_TOUR WEB_DIR WORK_DIR SCENARIO.json
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';

const [tool, webDir, work, scenario] = process.argv.slice(2);
const validator = createRequire(join(webDir, 'package.json'))('gltf-validator');
const engine = '/usr/share/assimp/models/glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb';

const cases = [
  { name: 'scenario-orbit.glb', input: scenario, options: [] },
  { name: 'scenario-views-highlight.gltf', input: scenario, options: ['--views', '--highlight'] },
];
if (existsSync(engine)) {
  cases.push(
    { name: 'engine-orbit-highlight.glb', input: engine, options: ['--highlight'] },
    { name: 'engine-views.gltf', input: engine, options: ['--views', '--fps', '10'] },
  );
} else {
  console.log(`# the engine model is not there (${engine}): its cases are skipped`);
}

mkdirSync(work, { recursive: true });
let failed = 0;
let passed = 0;
for (const c of cases) {
  const out = join(work, c.name);
  execFileSync(tool, ['export', c.input, ...c.options, '--gltf', out], { stdio: ['ignore', 'ignore', 'inherit'] });
  const bytes = new Uint8Array(readFileSync(out));
  const report = await validator.validateBytes(bytes, { uri: c.name, maxIssues: 0 });
  const { numErrors, numWarnings, numInfos, numHints, messages } = report.issues;
  const bad = messages.filter((m) => m.severity <= 1);
  const ok = numErrors === 0 && numWarnings === 0;
  console.log(
    `${ok ? 'ok' : 'FAILED'} ${c.name}: ${numErrors} errors, ${numWarnings} warnings, ` +
      `${numInfos} infos, ${numHints} hints (validator ${report.validatorVersion})`,
  );
  for (const m of bad) console.log(`  ${m.code} at ${m.pointer}: ${m.message}`);
  if (ok) passed += 1;
  else failed += 1;
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
