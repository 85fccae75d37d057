// A small DLL the loader tests resolve entry points from.
extern "C" __declspec(dllexport) int tloadmeAnswer(void) { return 42; }
