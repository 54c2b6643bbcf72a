# SPDX-License-Identifier: GPL-3.0-or-later
# Reading a freedesktop menu entry the way a desktop does: the value of a key in the
# [Desktop Entry] group, and the command line of Exec= split into arguments.
# Sourced by the install tests.

# desktop_value FILE KEY: prints the unescaped value of KEY; fails when the key is missing.
desktop_value() {
    local file=$1 key=$2 line group="" raw
    while IFS= read -r line || [ -n "$line" ]; do
        case $line in
            \[*\]) group=$line ;;
            "$key="* | "$key "*=*)
                if [ "$group" = "[Desktop Entry]" ]; then
                    raw=${line#*=}
                    raw=${raw#"${raw%%[! ]*}"}
                    unescape_string "$raw"
                    return 0
                fi
                ;;
        esac
    done <"$file"
    return 1
}

# unescape_string VALUE: the string escapes of the entry format (\s \n \t \r \\).
unescape_string() {
    local value=$1 out="" i char
    for ((i = 0; i < ${#value}; i++)); do
        char=${value:i:1}
        if [ "$char" = '\' ] && ((i + 1 < ${#value})); then
            i=$((i + 1))
            case ${value:i:1} in
                s) out+=" " ;;
                n) out+=$'\n' ;;
                t) out+=$'\t' ;;
                r) out+=$'\r' ;;
                *) out+=${value:i:1} ;;
            esac
        else
            out+=$char
        fi
    done
    printf '%s' "$out"
}

# exec_arguments COMMAND_LINE: fills the array EXEC_ARGV with the arguments of an (unescaped)
# Exec= value: blanks split, double quotes group with \ escaping inside them, %% is a literal %,
# and the field codes (%f %u ...) that stand for files to open are dropped, as a launch with no
# files does.
exec_arguments() {
    local line=$1 i char word="" in_word=0 quoted=0
    EXEC_ARGV=()
    for ((i = 0; i < ${#line}; i++)); do
        char=${line:i:1}
        if ((quoted)); then
            if [ "$char" = '\' ] && ((i + 1 < ${#line})); then
                i=$((i + 1))
                word+=${line:i:1}
            elif [ "$char" = '"' ]; then
                quoted=0
            else
                word+=$char
            fi
        elif [ "$char" = '"' ]; then
            quoted=1
            in_word=1
        elif [ "$char" = ' ' ] || [ "$char" = $'\t' ]; then
            if ((in_word)); then
                EXEC_ARGV+=("$word")
            fi
            word=""
            in_word=0
        elif [ "$char" = '%' ] && ((i + 1 < ${#line})); then
            i=$((i + 1))
            if [ "${line:i:1}" = '%' ]; then
                word+=%
                in_word=1
            fi
        else
            word+=$char
            in_word=1
        fi
    done
    if ((quoted)); then
        echo "unterminated quote in Exec=$line" >&2
        return 1
    fi
    if ((in_word)); then
        EXEC_ARGV+=("$word")
    fi
    return 0
}
