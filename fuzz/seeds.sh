# The seed folders of a fuzz target, one a line: its committed corpus (when it has one), and the device files
# the tests read (damaged ones too) where the target reads such files. Sourced by fuzz/run.sh and fuzz/replay.sh.
seed_dirs() {
  local target=$1 devices=tests/files/data/devices damaged=tests/files/data/damaged
  if [ -d "fuzz/corpus/$target" ]; then echo "fuzz/corpus/$target"; fi
  case $target in
    fuzz_import_detect) echo "$devices"; echo "$damaged" ;;
    fuzz_import_garmin_fit) echo "$devices/garmin" ;;
    fuzz_import_labradar) echo "$devices/labradar" ;;
    fuzz_import_magnetospeed) echo "$devices/magnetospeed" ;;
    fuzz_import_prochrono) echo "$devices/prochrono" ;;
    fuzz_import_shotmarker) echo "$devices/shotmarker" ;;
    fuzz_import_shotview_xls) echo "$devices/shotview"; echo "$damaged" ;;
    fuzz_import_shotview_csv | fuzz_import_shotview_xlsx) echo "$devices/shotview" ;;
  esac
}
