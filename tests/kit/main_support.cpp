// main() of the kit tests: a QApplication for the widget tests (offscreen under CTest).
#include "kit/script/kit_test_support.h"

ZOLT_KIT_TEST_MAIN()
