// Inside a module, an environment that switches the flag lo on or off is suspicious (an
// environment pushed on the command line is found by a module's lint comment); a -e( in
// a lint comment that names a front-end message is told of better ways.
// RUN: cd %S && not %tarvex -b '-width(0)' '-format=%%l: %%t %%n %%m' -env_push +flo environment-flags.c 2>&1 | FileCheck --implicit-check-not=686 %s
/*lint -env_pop */
// CHECK: 5: warning 686 option '-env_pop' is suspicious: option indirectly changes state of 'flo' flag option in a module
/*lint -env_push -env_pop */
/*lint -e(1) */
// CHECK: 8: error 72 bad option '-e(1)': message 1 cannot be suppressed with this option, use '!e1', '-efunc(1,...)', or '-save -e1 ... -restore' instead
