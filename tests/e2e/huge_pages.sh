#!/usr/bin/env bash
# The program asks the C library for huge pages by starting itself again with the tunable set: the
# process under the time-out is the program, showing its launcher, with "glibc.malloc.hugetlb=1" in
# its environment; a value chosen in the environment is left as it is. Each run is declined at the
# launcher. (glibc rewrites the variable in place when it holds several tunables, so how they are
# combined is left to the unit test.)
source "$(dirname "$0")/common.sh" "$@"
e2e_own_display "$@"

# Starts the program with GLIBC_TUNABLES set to $1 (unset when empty) and expects $2 in its
# environment once the launcher shows.
expect_tunables() {
    local given=$1 expected=$2 program found
    if [[ -n "$given" ]]; then export GLIBC_TUNABLES=$given; else unset GLIBC_TUNABLES; fi
    start_mokvart
    wait_launcher_dialog >/dev/null
    program=$(mokvart_program_pid)
    [[ -n "$program" ]] || fail "no program process under the time-out"
    [[ "$(ps -o comm= -p "$program")" == mokvart ]] || fail "the process under the time-out is not the program"
    found=$(tr '\0' '\n' <"/proc/$program/environ" | sed -n 's/^GLIBC_TUNABLES=//p')
    [[ "$found" == "$expected" ]] || fail "given \"$given\": GLIBC_TUNABLES is \"$found\", expected \"$expected\""
    dialog_keys Escape
    wait_mokvart_exit 20
    expect_status 0
    pass "given \"$given\": runs with \"$expected\""
}

expect_tunables "" "glibc.malloc.hugetlb=1"
expect_tunables "glibc.malloc.hugetlb=0" "glibc.malloc.hugetlb=0"
