# bash completion for rbac and for the development launcher rbac-sample.
#
# The program itself says what may come next ('rbac complete'), so completion always matches
# its subcommands and options and the roles, commands and classes of the databases it reads.
# Installed as share/bash-completion/completions/rbac, where bash-completion loads it on demand;
# without bash-completion, source this file from ~/.bashrc.
_rbac() {
  local cur=${COMP_WORDS[COMP_CWORD]} line
  local -a found=()
  while IFS= read -r line; do
    found+=("$line")
  done < <("${COMP_WORDS[0]}" complete "$COMP_CWORD" -- "${COMP_WORDS[@]}" 2>/dev/null)
  COMPREPLY=()
  if [[ ${found[0]-} == @files ]]; then
    compopt -o filenames 2>/dev/null
    while IFS= read -r line; do COMPREPLY+=("$line"); done < <(compgen -f -- "$cur")
    return 0
  fi
  # bash splits "--role=zo" at the "=": the word after it is the value.
  [[ $cur == = ]] && cur=
  for line in "${found[@]}"; do
    [[ $line == "$cur"* ]] && COMPREPLY+=("$line")
  done
  return 0
}
complete -F _rbac rbac rbac-sample
