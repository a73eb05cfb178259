// node tests/web/address.mjs
// The page's address (web/page/address.js) against addresses written down:
// a request's address, each read back to the same request, and the links
// that cannot be read named for what is wrong with them.
import { addressOf, lsystemAddressOf, readAddress } from '../../web/page/address.js';

// {seed, depth} → its address.
const WRITTEN = [
  ['d[l+d]d', '3', '#seed=d%5Bl%2Bd%5Dd&depth=3'],
  ['dd[ilid][rorod]', '0x3', '#seed=dd%5Bilid%5D%5Brorod%5D&depth=0x3'],
  ['d&depth=9', '  3 more', '#seed=d%26depth%3D9&depth=%20%203%20more'],
  ['d#seed=%', '-3', '#seed=d%23seed%3D%25&depth=-3'],
  ['dé[lüd]', '', '#seed=d%C3%A9%5Bl%C3%BCd%5D&depth='],
  ['', '2', '#seed=&depth=2'],
];

// An address's text after "#" → the request it names, or what is broken.
const READ = [
  ['seed=d%5Bld%5D&depth=4', { seed: 'd[ld]', depth: '4' }],
  ['depth=4&seed=d', { seed: 'd', depth: '4' }],
  ['seed=d+d', { seed: 'd+d', depth: '' }],
  ['seed=dd&depth=', { seed: 'dd', depth: '' }],
  ['seed=a=b', { seed: 'a=b', depth: '' }],
  ['seed=%ZZ&depth=5', { broken: ['the seed "%ZZ" is no valid percent-encoded UTF-8'] }],
  ['seed=%ED%A0%80&depth=3', { broken: ['the seed "%ED%A0%80" is no valid percent-encoded UTF-8'] }],
  ['seed=d&depth=%C3', { broken: ['the depth "%C3" is no valid percent-encoded UTF-8'] }],
  ['depth=99999', { broken: ['it names no seed'] }],
  ['seed=d&deep=3', { broken: ['"deep=3" is no seed= or depth='] }],
  ['seed&depth=3', { broken: ['"seed" has no "=" and no value'] }],
  ['Seed=d&x', { broken: ['"Seed=d" is no seed= or depth=', '"x" is no seed= or depth='] }],
  ['seed=d&seed=e&depth=2', { broken: ['seed= is given twice'] }],
  ['seed=d%0Ad&depth=2', { broken: ['the seed "d%0Ad" holds a line end, which its field cannot'] }],
  ['seed=d&depth=1%0D%0A2', { broken: ['the depth "1%0D%0A2" holds a line end, which its field cannot'] }],
  // A long piece is quoted cut after 80 characters.
  [`seed=${'d'.repeat(200)}%ZZ`, { broken: [`the seed "${'d'.repeat(80)}…" is no valid percent-encoded UTF-8`] }],
  [`seed=d&${'x'.repeat(81)}`, { broken: [`"${'x'.repeat(80)}…" is no seed= or depth=`] }],
  ['', null],
  // An L-system's link: its whole text, n and random seed.
  ['lsystem=n%20%3D%202%0Aaxiom%3A%20F%0AF%20-%3E%20F%5B%2BF%5D&n=&random-seed=1', { lsystem: 'n = 2\naxiom: F\nF -> F[+F]', n: '', randomSeed: '1' }],
  ['n=4&lsystem=axiom%3A%20F', { lsystem: 'axiom: F', n: '4', randomSeed: '' }],
  ['lsystem=F&depth=3', { broken: ['"depth=3" is no lsystem=, n= or random-seed='] }],
  ['lsystem=F&n=2%0A', { broken: ['the n "2%0A" holds a line end, which its field cannot'] }],
  ['lsystem=F&lsystem=G', { broken: ['lsystem= is given twice'] }],
  ['lsystem=%E2%82&n=2', { broken: ['the lsystem "%E2%82" is no valid percent-encoded UTF-8'] }],
  ['lsystem=n%20%3D%202%0Daxiom%3A%20F%0D', { broken: ['the lsystem "n%20%3D%202%0Daxiom%3A%20F%0D" holds a CR that ends no line, which the editor cannot keep'] }],
  ['lsystem=n%20%3D%202%0D%0Aaxiom%3A%20F%0D%0A', { lsystem: 'n = 2\r\naxiom: F\r\n', n: '', randomSeed: '' }],
];

// {text, n, randomSeed} → its address.
const LSYSTEMS = [
  [{ text: '#define r 0.9\nω: A(1)\r\nA(l) → F(l*r)', n: '', randomSeed: '1' },
    '#lsystem=%23define%20r%200.9%0A%CF%89%3A%20A(1)%0D%0AA(l)%20%E2%86%92%20F(l*r)&n=&random-seed=1'],
  [{ text: 'axiom: F&n=3', n: ' 7', randomSeed: '' }, '#lsystem=axiom%3A%20F%26n%3D3&n=%207&random-seed='],
];

const failures = [];
const text = (v) => JSON.stringify(v);
for (const [seed, depth, address] of WRITTEN) {
  const got = addressOf(seed, depth);
  if (got !== address) failures.push(`addressOf(${text(seed)}, ${text(depth)}) is ${got}, not ${address}`);
  const back = readAddress(got.slice(1));
  if (text(back) !== text({ seed, depth })) failures.push(`${got} reads back as ${text(back)}, not ${text({ seed, depth })}`);
}
// A lone surrogate, which percent-encoding cannot hold, is the U+FFFD the
// engine is given for it.
const lone = addressOf('d\uD800', '2');
if (lone !== '#seed=d%EF%BF%BD&depth=2') failures.push(`a lone surrogate's address is ${lone}`);
for (const [request, address] of LSYSTEMS) {
  const got = lsystemAddressOf(request);
  if (got !== address) failures.push(`lsystemAddressOf(${text(request)}) is ${got}, not ${address}`);
  const back = readAddress(got.slice(1));
  if (text(back) !== text({ lsystem: request.text, n: request.n, randomSeed: request.randomSeed })) {
    failures.push(`${got} reads back as ${text(back)}`);
  }
}
for (const [fragment, request] of READ) {
  const got = readAddress(fragment);
  if (text(got) !== text(request)) failures.push(`readAddress(${text(fragment)}) is ${text(got)}, not ${text(request)}`);
}
if (failures.length) {
  console.error(failures.join('\n'));
  process.exit(1);
}
console.log(`the page's address is the written-down one for ${WRITTEN.length + 1 + LSYSTEMS.length} requests, and read as written for ${READ.length} links`);
