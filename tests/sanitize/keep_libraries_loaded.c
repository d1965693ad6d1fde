// Preloaded into every process of the sanitizer suite: dlclose does nothing, so a library a program
// unloads before it ends (Mesa's driver when the X display closes) is still mapped when LeakSanitizer
// names the frames of a leak, and the library suppressions in lsan.supp can match it. The
// ThreadSanitizer runs (scripts/tsan.sh) preload it too: that sanitizer stops a process that unloads
// a library its suppressions name.
int dlclose(void* handle) {
    (void)handle;
    return 0;
}
