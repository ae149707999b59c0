// main() of the plot window tests: a QApplication, since every plot is drawn with Qt's painter
// (offscreen under CTest).
#include "kit/script/kit_test_support.h"

ZOLT_KIT_TEST_MAIN()
