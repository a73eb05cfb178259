@echo off
rem Renders the Plant.inc in the current folder to Plant.png beside it
rem with POV-Ray for Windows, through view.pov from this folder.
rem   render.cmd [width [height]]          default 640 x 480
rem ARBOLITH_POVRAY names the POV-Ray program; otherwise pvengine64.exe or
rem pvengine.exe is looked for on the PATH and where the POV-Ray 3.7
rem installer puts it.
setlocal
set "scene=%~dp0"
set "width=%~1"
set "height=%~2"
if "%width%"=="" set "width=640"
if "%height%"=="" set "height=480"

if not exist "Plant.inc" (
  echo render: there is no Plant.inc in "%CD%"; run arbolith.exe here first 1>&2
  exit /b 2
)

set "povray=%ARBOLITH_POVRAY%"
if defined povray goto found
for %%p in (pvengine64.exe pvengine.exe) do (
  if not defined povray if not "%%~$PATH:p"=="" set "povray=%%~$PATH:p"
)
if defined povray goto found
for %%d in ("%ProgramFiles%" "%ProgramFiles(x86)%") do (
  if not defined povray if exist "%%~d\POV-Ray\v3.7\bin\pvengine64.exe" set "povray=%%~d\POV-Ray\v3.7\bin\pvengine64.exe"
  if not defined povray if exist "%%~d\POV-Ray\v3.7\bin\pvengine.exe" set "povray=%%~d\POV-Ray\v3.7\bin\pvengine.exe"
)
if defined povray goto found
echo render: POV-Ray for Windows is not installed. 1>&2
echo render: get POV-Ray 3.7 for Windows from the POV-Ray website and install it, 1>&2
echo render: or set ARBOLITH_POVRAY to its pvengine64.exe. 1>&2
exit /b 2

:found
rem /EXIT closes POV-Ray once the picture is drawn; the current folder is
rem on the library path so that the scene finds Plant.inc. The picture is
rem drawn under another name and becomes Plant.png only when it is whole.
rem The folder's name is quoted wherever it is said: cmd would take an & or
rem a ) in it for its own.
set "picture=Plant.rendering.png"
if exist "%picture%" del "%picture%"
start "" /wait "%povray%" /EXIT /RENDER "%scene%view.pov" +L"%scene%." +L"%CD%" +O"%CD%\%picture%" +FN +W%width% +H%height% +A0.3
if errorlevel 1 goto failed
if not exist "%picture%" goto failed
move /y "%picture%" "Plant.png" >nul
echo render: wrote "%CD%\Plant.png" (%width% x %height%)
exit /b 0

:failed
if exist "%picture%" del "%picture%"
echo render: POV-Ray failed; Plant.png, if there is one, was not replaced 1>&2
exit /b 1
