/* The square root the shader's lengths name, defined in the plug-in itself where the C library's
 * would bring more than a root: MinGW's sqrt comes with its maths-error machinery (errno and the
 * user's matherr hook, imported from msvcrt), which the link would pull in for the name alone even
 * where the compiler emits the instruction in its place. Compiled without errno, the builtin is the
 * processor's correctly rounded root (sqrtsd with SSE2), the same value as everywhere else. */
double sqrt(double x);

double sqrt(double x) {
    return __builtin_sqrt(x);
}
