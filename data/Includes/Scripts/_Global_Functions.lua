--------------------------------------------------------------
-- Global functions of the patch
--
-- The scripts that the project wizard writes call these
-- functions. Keep their names and arguments when you change
-- them.
--------------------------------------------------------------

-- Returns true when the user may write to the machine-wide
-- part of the Registry.
function g_IsUserAdmin()
	local SubKey = "Software\\Quorvane\\AdminCheck";
	Registry.SetValue(HKEY_LOCAL_MACHINE, SubKey, "Check", "1", REG_SZ);
	return Registry.GetValue(HKEY_LOCAL_MACHINE, SubKey, "Check") == "1";
end

-- Looks for an installed version in each folder of tbFolders
-- (folder texts may hold session variables). On success the
-- folder variable is set to the folder and the version name is
-- returned; otherwise nil. The drive flags ask for the search
-- of whole drives, which the runtime does only through the
-- listed folders.
function g_FindApplicationOnSystem(VariableName, TargetFileName, tbFolders, CheckFixedDrives, CheckNetworkDrives)
	if type(tbFolders) ~= "table" then
		return nil;
	end
	for Index, Folder in ipairs(tbFolders) do
		local FolderPath = SessionVar.Expand(Folder);
		local Version = Quorvane.CheckFolderVersion(VariableName, FolderPath);
		if Version and Version ~= "" then
			SessionVar.Set(VariableName, FolderPath);
			Quorvane.WriteToLogFile("Found " .. TargetFileName .. " in " .. FolderPath .. "\r\n");
			return Version;
		end
	end
	return nil;
end

-- Asks the user to close a program before the patch goes on.
-- Returns true when the user chose OK.
function g_EnsureProgramIsClosed(Filename, ProgramName)
	local Title = SessionVar.Expand("%WindowTitle%");
	local Message = "Please close " .. ProgramName .. " (" .. Filename .. ") and click OK to continue.";
	local Result = Dialog.Message(Title, Message, MB_OKCANCEL, MB_ICONEXCLAMATION);
	return Result == IDOK;
end

-- Tells the user to restart the computer when the patch had
-- to replace files that were in use.
function g_HandleSystemReboot()
	if SessionVar.Get("%NeedsReboot%") == "true" then
		local Title = SessionVar.Expand("%WindowTitle%");
		Dialog.Message(Title, "Please restart your computer to complete the update.", MB_OK, MB_ICONINFORMATION);
		Quorvane.WriteToLogFile("A restart is needed to complete the update.\r\n");
	end
end
