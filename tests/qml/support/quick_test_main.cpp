#include "quick_test_setup.h"

#include <QtQuickTest/quicktest.h>

QUICK_TEST_MAIN_WITH_SETUP(velumo_qml, VelumoQuickTestSetup)
