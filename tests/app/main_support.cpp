// main() of the application tests: a QApplication, as the kit's Qt view needs one.
#include "kit/script/kit_test_support.h"

ZOLT_KIT_TEST_MAIN()
