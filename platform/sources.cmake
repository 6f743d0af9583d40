# Our stand-ins for the platform's controls, form scaler, dialogs and report
# engine, on Qt 6.
set(SV_PLATFORM_SOURCES
)
