# shellcheck shell=bash
# The x86-64 levels at which glibc picks other string functions, and how a
# CPU with AVX-512 is taken down to each: glibc's glibc.cpu.hwcaps tunable
# clears the features above that level before glibc picks its functions.
# v4 is such a CPU as it is. Sourced by bench/run.
# shellcheck disable=SC2034 # for the scripts that source this one
levels=(v4 v3 v2 v1)
declare -A level_cleared=(
    [v4]=""
    [v3]="-AVX512F,-AVX512VL,-AVX512BW,-AVX512CD,-AVX512DQ"
    [v2]="-AVX512F,-AVX512VL,-AVX512BW,-AVX512CD,-AVX512DQ,-AVX,-AVX2,-BMI1,-BMI2,-FMA,-MOVBE,-AVX_Fast_Unaligned_Load"
    [v1]="-AVX512F,-AVX512VL,-AVX512BW,-AVX512CD,-AVX512DQ,-AVX,-AVX2,-BMI1,-BMI2,-FMA,-MOVBE,-AVX_Fast_Unaligned_Load,-SSE3,-SSSE3,-SSE4_1,-SSE4_2,-POPCNT"
)

# level_env LEVEL: the environment setting that takes a run to LEVEL, as
# NAME=VALUE, or nothing for v4.
level_env() {
    [[ -z ${level_cleared[$1]} ]] || echo "GLIBC_TUNABLES=glibc.cpu.hwcaps=${level_cleared[$1]}"
}

# at_level LEVEL COMMAND...: runs COMMAND at LEVEL, in an empty
# environment but for that setting. COMMAND may begin with NAME=VALUE
# words, as env's does.
at_level() {
    local setting
    read -r -a setting <<<"$(level_env "$1")"
    env -i "${setting[@]}" "${@:2}"
}

# level_runs_here LEVEL: whether this CPU can run at LEVEL; v4 needs
# AVX-512.
level_runs_here() {
    [[ $1 != v4 ]] || grep -qw avx512vl /proc/cpuinfo
}
