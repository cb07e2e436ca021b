// A library that calls a function no library defines: loading it with every symbol bound fails.
extern "C" int zarvo_test_nowhere_defined();
extern "C" int uses_missing() { return zarvo_test_nowhere_defined() + 1; }
