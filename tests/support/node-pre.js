// Node 18 and later have a global fetch, which this emscripten's loader tries
// on the .wasm file's path and fails: hidden from the test programs, the
// loader reads the file from disk instead.
var fetch;
// The host's environment (DRAW3D_SAMPLES and the like), as a native test
// program would see it.
Module['preRun'] = [function () { Object.assign(ENV, process.env); }];
