// Replaced by the text module: a stand-in so the demo links until the text module arrives.
// It draws nothing.
#include "text/text.h"

void zarvo::CenterText(int, int, const char*) {}
