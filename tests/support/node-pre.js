// Node 18 and later have a global fetch, which this emscripten's loader tries
// on the .wasm file's path and fails: hidden from the test programs, the
// loader reads the file from disk instead.
var fetch;
