// An outside library that loads but exports none of the entry points its callers look up.
extern "C" __attribute__((visibility("default"))) int FaultsStandInLoaded() { return 1; }
