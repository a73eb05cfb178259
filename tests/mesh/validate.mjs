// The Khronos glTF Validator on each .glb named: every message printed,
// exit status 1 when any is an error or a warning (information and hints
// pass).
import { readFile } from 'node:fs/promises';
import validator from 'gltf-validator';

let failed = false;
for (const name of process.argv.slice(2)) {
  const bytes = new Uint8Array(await readFile(name));
  const report = await validator.validateBytes(bytes, { maxIssues: 50 });
  const { numErrors, numWarnings, numInfos, numHints, messages } = report.issues;
  console.log(`${name}: ${numErrors} errors, ${numWarnings} warnings, ${numInfos} infos, ${numHints} hints`);
  for (const m of messages) console.log(`  ${['error', 'warning', 'info', 'hint'][m.severity]} ${m.code} ${m.pointer ?? ''}: ${m.message}`);
  if (numErrors > 0 || numWarnings > 0) failed = true;
}
process.exit(failed ? 1 : 0);
