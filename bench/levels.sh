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
