#pragma once

#include "selftest/SelfTest.h"

class IOSpace;
class TForm1;

/**
 * The self-test asked for while the tester window runs: refused, with the reason, while the
 * running-light effect runs (Timer1 enabled: its next tick would write over the walk) or when
 * the port refuses access; otherwise run over @p space, the space the window writes through,
 * which afterwards holds again what the window last wrote, so that its indicators stay true.
 */
SelfTest::Outcome runSelfTestFromWindow(TForm1& form, IOSpace& space, const LoopbackPlug& plug,
                                        const SelfTest::Timing& timing = {});
