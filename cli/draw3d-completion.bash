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
        mapfile -t COMPREPLY < <(compgen -W "render demo shapes info convert thumbnail animate --help --version" -- "$cur")
        return
    fi

    # Options as the help lists them: "  -o, --output PATH", "  --mask", with
    # the names of their values; only those of the sections for this command
    # ("options for render, info and convert:"), and those of no section.
    local command=${COMP_WORDS[1]} line head item name section=any options=() short
    local -A values=()
    # The commands whose options this one takes as well as its own.
    local takes=" $command " borrowed
    borrowed=$(_draw3d_help "$program" | sed -n "s/^options for $command (and those for \(.*\)):\$/\1/p")
    borrowed=${borrowed//,/}
    takes+="${borrowed// and / } "
    while IFS= read -r line; do
        if [[ $line =~ ^options\ for\ (.*):$ ]]; then
            # "render, info and convert"; "animate (and those for render and demo)" takes those too.
            local header=${BASH_REMATCH[1]%% (*}
            section=" ${header//,/} "
            section=${section// and / }
            continue
        fi
        if [[ -z $line ]]; then
            section=any
            continue
        fi
        local word wanted=0
        for word in $takes; do
            [[ $section == any || $section == *" $word "* ]] && wanted=1
        done
        ((wanted)) || continue
        [[ $line =~ ^\ +- ]] || continue
        # The names before the description: "-o, --output PATH", "--jumps-per-trim N, --jumps-as-sequins".
        head=${line#"${line%%[! ]*}"}
        head=${head%%  *}
        local IFS=','
        for item in $head; do
            item=${item# }
            name=${item%% *}
            [[ $name =~ ^-{1,2}[a-z][a-z-]*$ ]] || continue
            options+=("$name")
            [[ $item == *" "* ]] && values[$name]=${item#* }
        done
        unset IFS
        # A short name shares its long name's value: "-o, --output PATH".
        if [[ $head =~ ^(-[a-z]),\ (--[a-z-]+)(\ (.+))?$ && -n ${BASH_REMATCH[4]} ]]; then
            values[${BASH_REMATCH[1]}]=${BASH_REMATCH[4]}
        fi
    done < <(_draw3d_help "$program")

    local extensions
    extensions=$(_draw3d_help "$program" | grep -o '(\.[^)]*)' | tr -d '().' | tr '\n' ' ')

    if [[ -n ${values[$prev]-} ]]; then
        local value=${values[$prev]} word words=()
        case $prev in
        --format) words=($extensions png webp jpeg) ;;
        # Values the help describes in words rather than names.
        --fabric) words=(linen twill felt) ;;
        --background) words=(none transparent white black) ;;
        *)
            if [[ $value == *FILE* || $value == *PATH* ]]; then
                mapfile -t COMPREPLY < <(compgen -f -- "$cur")
                return
            fi
            # A choice, such as fast|default|small: its words in lower case.
            local IFS='|'
            for word in $value; do
                [[ $word =~ ^[a-z]+$ ]] && words+=("$word")
            done
            ;;
        esac
        mapfile -t COMPREPLY < <(compgen -W "${words[*]}" -- "$cur")
        return
    fi

    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "${options[*]}" -- "$cur" | sort -u)
        return
    fi

    # The output of convert and thumbnail, their second file: any name.
    if [[ $command == convert || $command == thumbnail ]]; then
        local index files=0
        for ((index = 2; index < COMP_CWORD; ++index)); do
            if [[ ${COMP_WORDS[index]} != -* && -z ${values[${COMP_WORDS[index - 1]}]-} ]] ||
                [[ ${COMP_WORDS[index]} == - ]]; then
                files=$((files + 1))
            fi
        done
        if ((files >= 1)); then
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return
        fi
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
