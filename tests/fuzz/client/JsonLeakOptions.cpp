// Linked into the targets whose input goes through Qt's JSON parser: no leak
// check when the process ends either (see
// FuzzApp::withoutLeakChecksPerInput for why); the other targets keep both.
extern "C" __attribute__((visibility("default"))) const char *__lsan_default_options()
{
    return "leak_check_at_exit=0";
}
