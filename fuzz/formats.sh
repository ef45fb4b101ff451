# Which target fuzzes a format, and which files of a corpus seed it. Sourced, not run.

target_of() {
  case $1 in
    index | normals | decomposition | project | preferences | camera-path) echo fuzz-saved-files ;;
    *) echo fuzz-readers ;;
  esac
}

extensions_of() {
  case $1 in
    xyz) echo 'xyz|pts|txt' ;;
    step) echo 'step|stp' ;;
    image) echo 'png|jpg|bmp' ;;
    *) echo "$1" ;;
  esac
}
