# Placeholder replaced below
function(tandrel_windows_resources target description)
endfunction()
