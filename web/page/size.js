// A file's size in words, by the console's rule (SizeText in
// driver/grower/forecast.cpp): the unit of 1000s in which it is below
// 1000, chosen before rounding, so that 999,600 bytes are "1000 KB". The
// console then gives whole units; the page gives three digits below 100
// of a unit ("1.50 KB", "39.1 GB"), and the same whole units from 100 on.
// tests/web/size_texts.table holds both to the same written-down texts.
export const UNITS = ['bytes', 'KB', 'MB', 'GB', 'TB', 'PB', 'EB'];

export function size(bytes) {
  let unit = 0;
  while (bytes >= 1000 && unit + 1 < UNITS.length) {
    bytes /= 1000;
    unit++;
  }
  const amount = unit === 0 || bytes >= 100 ? Math.round(bytes) : bytes.toPrecision(3);
  return `${amount} ${UNITS[unit]}`;
}
