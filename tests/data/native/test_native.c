/* A small native library for the tests of external functions: real and string functions
   with 0, 1, 4 and 16 arguments. */
#include <ctype.h>
#include <stdio.h>
#include <string.h>

/* Returns a fixed value, so a test can tell a call with no arguments reached the library. */
double bk_zero(void) {
  return 42;
}
double bk_one(double a) {
  return a * 2;
}
double bk_add(double a, double b) {
  return a + b;
}
/* Each argument lands in its own decimal place, so order shows in the result: bk_four(1, "ab", 3,
   "xyz") gives 1000 + 200 + 30 + 3 = 1233, as long as each part stays below 10. */
double bk_four(double a, const char* s, double b, const char* t) {
  return a * 1000 + (double)strlen(s) * 100 + b * 10 + (double)strlen(t);
}
double bk_sixteen(double a1, double a2, double a3, double a4, double a5, double a6, double a7,
                  double a8, double a9, double a10, double a11, double a12, double a13, double a14,
                  double a15, double a16) {
  /* Weights each argument by its position, so swapping any two unequal arguments changes the sum;
     sixteen ones give 136. */
  return a1 + 2 * a2 + 3 * a3 + 4 * a4 + 5 * a5 + 6 * a6 + 7 * a7 + 8 * a8 + 9 * a9 + 10 * a10 +
         11 * a11 + 12 * a12 + 13 * a13 + 14 * a14 + 15 * a15 + 16 * a16;
}
double bk_length(const char* s) {
  return (double)strlen(s);
}

/* Shared by every string function below: each call overwrites the text the previous one returned. */
static char buffer[512];

const char* bk_hello(void) {
  return "hello";
}
const char* bk_upper(const char* s) {
  size_t i = 0;
  /* Stops one byte short of the buffer so the terminator always fits; longer input is cut to 511
     characters. */
  for (; s[i] && i + 1 < sizeof buffer; ++i) buffer[i] = (char)toupper((unsigned char)s[i]);
  buffer[i] = 0;
  return buffer;
}
const char* bk_join(double a, const char* s, double b, const char* t) {
  /* %g prints 2.5 as 2.5 and 3 as 3, so bk_join(3, "a", 2.5, "b") gives "3|a|2.5|b". */
  snprintf(buffer, sizeof buffer, "%g|%s|%g|%s", a, s, b, t);
  return buffer;
}
const char* bk_list(double a1, double a2, double a3, double a4, double a5, double a6, double a7,
                    double a8, double a9, double a10, double a11, double a12, double a13,
                    double a14, double a15, double a16) {
  snprintf(buffer, sizeof buffer, "%g %g %g %g %g %g %g %g %g %g %g %g %g %g %g %g", a1, a2, a3, a4,
           a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16);
  return buffer;
}
const char* bk_null(void) {
  return 0;
}

/* Initialisation and finalisation of an extension package: count the calls. */
static double inits = 0;
/* Counts calls over the library's lifetime; bk_inits reports the total. */
double bk_init(void) {
  inits += 1;
  return 0;
}
double bk_inits(void) {
  return inits;
}
