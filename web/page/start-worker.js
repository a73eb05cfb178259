// The growth worker, started from its module beside this one. The one-file
// page replaces this module by one that starts a build of the worker from
// a Blob URL (web/build.mjs): a page opened from file:// may not load a
// module worker from disk.
export function startWorker() {
  return new Worker(new URL('./worker.js', import.meta.url), { type: 'module' });
}
