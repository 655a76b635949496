# Bash completion for cellwright-cli: its options, the values of those that
# take a fixed set, folders for --frames and files elsewhere.
# tests/install/check-completion.sh keeps the options in step with --help.
_cellwright_cli()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD-1]}
    local options="--columns --cell --power-of-two --trim --padding --range --sheet --data --data-format
        --frames --prefix --format --bit-depth --digits --movie --fps --project --embed-all --quiet --help
        --version --layout --spacing --border --extrude --max-size --rotate --dedupe"
    case $prev in
        --trim) COMPREPLY=($(compgen -W "none each all" -- "$cur")); return ;;
        --data-format) COMPREPLY=($(compgen -W "hash array godot sparrow libgdx phaser-multi" -- "$cur")); return ;;
        --layout) COMPREPLY=($(compgen -W "grid packed" -- "$cur")); return ;;
        --format) COMPREPLY=($(compgen -W "png jpeg tga bmp" -- "$cur")); return ;;
        --bit-depth) COMPREPLY=($(compgen -W "32 24" -- "$cur")); return ;;
        --digits) COMPREPLY=($(compgen -W "2 3 4 5 6" -- "$cur")); return ;;
        --frames) COMPREPLY=($(compgen -d -- "$cur")); return ;;
        --columns | --cell | --padding | --range | --fps | --prefix) return ;;
        --spacing | --border | --extrude | --max-size) return ;;
        --sheet | --data | --movie | --project) COMPREPLY=($(compgen -f -- "$cur")); return ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    else
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}
complete -o filenames -F _cellwright_cli cellwright-cli
