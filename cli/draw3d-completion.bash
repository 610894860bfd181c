# bash completion for draw3d. The commands' options, the values they take
# and the extensions of the formats it reads come from `draw3d --help`, so
# that the completion knows what the installed command knows.

_draw3d_help()
{
    if [[ -z ${_draw3d_help_text-} ]]; then
        _draw3d_help_text=$("${1:-draw3d}" --help 2>/dev/null)
    fi
    printf '%s\n' "$_draw3d_help_text"
}

_draw3d()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    local program=${COMP_WORDS[0]}
    COMPREPLY=()
    if ((COMP_CWORD == 1)); then
        mapfile -t COMPREPLY < <(compgen -W "render demo shapes info convert thumbnail --help --version" -- "$cur")
        return
    fi

    # Options as the help lists them: "  -o, --output PATH", "  --mask".
    local line options=() valued=()
    while IFS= read -r line; do
        if [[ $line =~ ^\ +(-[a-z],\ )?(--[a-z-]+)(\ ([^ -][^ ]*))? ]]; then
            options+=("${BASH_REMATCH[2]}")
            [[ -n ${BASH_REMATCH[1]} ]] && options+=("${BASH_REMATCH[1]%, }")
            if [[ -n ${BASH_REMATCH[4]} ]]; then
                valued+=("${BASH_REMATCH[2]}")
                [[ -n ${BASH_REMATCH[1]} ]] && valued+=("${BASH_REMATCH[1]%, }")
            fi
        fi
    done < <(_draw3d_help "$program")

    local extensions
    extensions=$(_draw3d_help "$program" | grep -o '(\.[^)]*)' | tr -d '().' | tr '\n' ' ')

    local option
    for option in "${valued[@]}"; do
        if [[ $prev == "$option" ]]; then
            case $prev in
            --compression) mapfile -t COMPREPLY < <(compgen -W "fast default small" -- "$cur") ;;
            --entry) mapfile -t COMPREPLY < <(compgen -W "build cdc" -- "$cur") ;;
            --look) mapfile -t COMPREPLY < <(compgen -W "exact realistic" -- "$cur") ;;
            --format) mapfile -t COMPREPLY < <(compgen -W "$extensions" -- "$cur") ;;
            --fabric) mapfile -t COMPREPLY < <(compgen -W "linen twill felt" -- "$cur") ;;
            --background) mapfile -t COMPREPLY < <(compgen -W "none transparent white black" -- "$cur") ;;
            -o | --output | --palette | --colours) mapfile -t COMPREPLY < <(compgen -f -- "$cur") ;;
            esac
            return
        fi
    done

    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "${options[*]}" -- "$cur" | sort -u)
        return
    fi

    # Design files by their extensions, in either case, and folders to look in.
    local file extension
    while IFS= read -r file; do
        if [[ -d $file ]]; then
            COMPREPLY+=("$file/")
            # A folder goes on to its files rather than ending the word.
            compopt -o nospace 2>/dev/null
            continue
        fi
        extension=${file##*.}
        extension=${extension,,}
        if [[ " $extensions txt " == *" $extension "* ]]; then
            COMPREPLY+=("$file")
        fi
    done < <(compgen -f -- "$cur")
}

complete -F _draw3d draw3d
