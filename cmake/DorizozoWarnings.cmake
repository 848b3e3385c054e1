# Our own code builds with every common warning turned into an error.
function(dorizozo_strict_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-missing-field-initializers)
endfunction()

# The Qt headers that almost every translation unit includes, precompiled once per target.
function(dorizozo_qt_pch target)
    target_precompile_headers(${target} PRIVATE
        <QtCore/QtCore>
        <QtGui/QtGui>
        <QtWidgets/QtWidgets>
        <QtNetwork/QtNetwork>
        <QCoro/QCoroTask>)
endfunction()
